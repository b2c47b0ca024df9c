// What the picture benchmark runs in the engine: the preparation itself and a bare decode and draw beside it.
export { prepareImage } from "../../web/src/main/pictures/prepareImage";

export async function decodeAndDraw(file: File): Promise<number> {
  const bitmap = await createImageBitmap(file);
  const canvas = document.createElement("canvas");
  canvas.width = Math.min(1600, bitmap.width);
  canvas.height = Math.round((canvas.width / bitmap.width) * bitmap.height);
  canvas.getContext("2d")?.drawImage(bitmap, 0, 0, canvas.width, canvas.height);
  const length = canvas.toDataURL("image/webp", 0.86).length;
  bitmap.close();
  canvas.width = 0;
  return length;
}
