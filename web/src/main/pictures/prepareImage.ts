import { translate } from "../i18n";
import { PageError } from "../service/serviceErrors";
import { GROUP_PHOTO_SIDE, imageKind, imageSize, MESSAGE_PICTURE_SIDE, PICTURE_TEXT_LIMIT } from "./imageHeader";

export const PICTURE_ACCEPT = "image/png,image/jpeg,image/webp";
export const FILE_LIMIT = 12 * 1024 * 1024;
export const PIXEL_LIMIT = 40_000_000;
const ATTEMPTS = 5;
const STEP = 0.78;
const QUALITY = 0.86;
export const WEBP_PREFIX = "data:image/webp;base64,";

export const CHOOSE_FILE = "Выберите PNG, JPEG или WebP до 12 МБ.";
export const CANNOT_OPEN = "Не удалось открыть изображение.";
export const TOO_LARGE = "Слишком большое разрешение изображения.";

const acceptedTypes: ReadonlySet<string> = new Set(PICTURE_ACCEPT.split(","));

function fail(text: string): never {
  throw new PageError(translate(text));
}

export interface Area {
  x: number;
  y: number;
  side: [number, number];
}

/** The source area and the canvas size of each attempt, for an image of that size. */
export function drawPlan(width: number, height: number, square: boolean): { area: Area; sizes: [number, number][] } {
  const shorter = Math.min(width, height);
  const area: Area = square
    ? { x: Math.floor((width - shorter) / 2), y: Math.floor((height - shorter) / 2), side: [shorter, shorter] }
    : { x: 0, y: 0, side: [width, height] };
  const limit = square ? GROUP_PHOTO_SIDE : MESSAGE_PICTURE_SIDE;
  const scale = Math.min(1, limit / Math.max(...area.side));
  const sizes = Array.from({ length: ATTEMPTS }, (_, h): [number, number] => {
    const factor = scale * STEP ** h;
    return [Math.max(1, Math.round(area.side[0] * factor)), Math.max(1, Math.round(area.side[1] * factor))];
  });
  return { area, sizes };
}

async function checkHeader(file: File): Promise<void> {
  const bytes = new Uint8Array(await file.arrayBuffer());
  // The size comes from the header and is checked before anything is decoded.
  if (imageKind(bytes) === null) fail(CANNOT_OPEN);
  const size = imageSize(bytes);
  if (!size || size.width < 1 || size.height < 1) fail(CANNOT_OPEN);
  if (size.width * size.height > PIXEL_LIMIT) fail(TOO_LARGE);
}

/** Turns a picked file into picture text: base64 WebP, at most 1,600 px (384 × 384 for a square group photo). */
export async function prepareImage(file: File, square = false): Promise<string> {
  if (file.size > FILE_LIMIT || !acceptedTypes.has(file.type)) fail(CHOOSE_FILE);
  await checkHeader(file);
  let bitmap: ImageBitmap;
  try {
    bitmap = await createImageBitmap(file);
  } catch {
    fail(CANNOT_OPEN);
  }
  const canvas = document.createElement("canvas");
  try {
    if (bitmap.width * bitmap.height > PIXEL_LIMIT) fail(TOO_LARGE);
    const { area, sizes } = drawPlan(bitmap.width, bitmap.height, square);
    const context = canvas.getContext("2d");
    if (!context) fail(CANNOT_OPEN);
    for (const [width, height] of sizes) {
      canvas.width = width;
      canvas.height = height;
      context.drawImage(bitmap, area.x, area.y, area.side[0], area.side[1], 0, 0, width, height);
      const url = canvas.toDataURL("image/webp", QUALITY);
      if (url.startsWith(WEBP_PREFIX) && url.length < PICTURE_TEXT_LIMIT) return url.slice(WEBP_PREFIX.length);
    }
    fail(CANNOT_OPEN);
  } finally {
    bitmap.close();
    canvas.width = 0;
    canvas.height = 0;
  }
}
