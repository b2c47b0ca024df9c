import { describe, expect, it } from "vitest";
import { imageSize, isShowablePicture } from "../../src/main/pictures/imageHeader";
import { drawPlan } from "../../src/main/pictures/prepareImage";

function bytes(...parts: (number[] | string)[]): Uint8Array {
  return Uint8Array.from(parts.flatMap((part) => (typeof part === "string" ? [...part].map((c) => c.charCodeAt(0)) : part)));
}
const be32 = (n: number) => [(n >>> 24) & 255, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
const be16 = (n: number) => [(n >>> 8) & 255, n & 255];
const le16 = (n: number) => [n & 255, (n >>> 8) & 255];
const le24 = (n: number) => [n & 255, (n >>> 8) & 255, (n >>> 16) & 255];
const le32 = (n: number) => [n & 255, (n >>> 8) & 255, (n >>> 16) & 255, (n >>> 24) & 255];

const png = (w: number, h: number) => bytes([0x89], "PNG", [0x0d, 0x0a, 0x1a, 0x0a], be32(13), "IHDR", be32(w), be32(h), [8, 6, 0, 0, 0]);
const jpegStart = [0xff, 0xd8, 0xff, 0xe0, ...be16(16), ...bytes("JFIF"), 0, 1, 1, 0, 0, 1, 0, 1, 0, 0];
const jpeg = (w: number, h: number, frame = 0xc0) => bytes(jpegStart, [0xff, 0xfe, ...be16(5), 65, 66, 67], [0xff, frame, ...be16(17), 8, ...be16(h), ...be16(w), 3]);
const riff = (chunk: string, payload: number[]) => bytes("RIFF", le32(4 + 8 + payload.length), "WEBP", chunk, le32(payload.length), payload);
const vp8 = (w: number, h: number) => riff("VP8 ", [0, 0, 0, 0x9d, 0x01, 0x2a, ...le16(w), ...le16(h), 0, 0]);
const vp8l = (w: number, h: number) => riff("VP8L", [0x2f, ...le32(((w - 1) & 0x3fff) | (((h - 1) & 0x3fff) << 14)), 0, 0, 0, 0, 0]);
const vp8x = (w: number, h: number) => riff("VP8X", [0, 0, 0, 0, ...le24(w - 1), ...le24(h - 1), 0, 0]);
const base64 = (data: Uint8Array) => btoa(String.fromCharCode(...data));

describe("image header reader", () => {
  it.each([
    ["a PNG of 16,384 × 16,384", png(16384, 16384), { width: 16384, height: 16384 }],
    ["a baseline JPEG after a comment", jpeg(1, 20000), { width: 1, height: 20000 }],
    ["a progressive JPEG", jpeg(9000, 5000, 0xc2), { width: 9000, height: 5000 }],
    ["a lossy WebP", vp8(640, 480), { width: 640, height: 480 }],
    ["a lossless WebP", vp8l(1600, 1), { width: 1600, height: 1 }],
    ["an extended WebP", vp8x(384, 384), { width: 384, height: 384 }],
    ["a truncated JPEG without a frame", bytes(jpegStart), null],
    ["a JPEG cut inside its frame header", jpeg(10, 10).subarray(0, 30), null],
    ["a GIF", bytes("GIF89a", le16(10), le16(10), [0, 0, 0]), null],
    ["nothing", bytes(), null],
  ])("%s", (_, data, expected) => {
    expect(imageSize(data)).toEqual(expected);
  });
});

describe("pictures received for display", () => {
  it.each([
    ["a WebP message picture at the limit", base64(vp8l(1600, 900)), 1600, true],
    ["a WebP message picture over the limit", base64(vp8l(1601, 900)), 1600, false],
    ["a group photo of 384", base64(vp8x(384, 384)), 384, true],
    ["a group photo of 385", base64(vp8x(385, 10)), 384, false],
    ["a PNG", base64(png(10, 10)), 1600, false],
    ["not base64", "<img src=x onerror=alert(1)>", 1600, false],
    ["empty", "", 1600, false],
    ["over 795,000 characters", base64(vp8l(10, 10)) + "A".repeat(795_000), 1600, false],
  ])("%s", (_, text, side, expected) => {
    expect(isShowablePicture(text, side)).toBe(expected);
  });
});

describe("draw plan", () => {
  it.each([
    ["a small image keeps its size", 200, 100, false, { x: 0, y: 0, side: [200, 100] }, [200, 100]],
    ["a wide photo as a group photo becomes its centre square at 384", 4000, 1000, true, { x: 1500, y: 0, side: [1000, 1000] }, [384, 384]],
    ["a large photo shrinks to 1,600 on its longer side", 4000, 3000, false, { x: 0, y: 0, side: [4000, 3000] }, [1600, 1200]],
    ["a thin strip keeps at least one pixel", 1, 20000, false, { x: 0, y: 0, side: [1, 20000] }, [1, 1600]],
  ])("%s", (_, width, height, square, area, first) => {
    const plan = drawPlan(width, height, square);
    expect(plan.area).toEqual(area);
    expect(plan.sizes[0]).toEqual(first);
  });

  it("tries five sizes, each 78 per cent of the one before", () => {
    expect(drawPlan(4000, 3000, false).sizes).toEqual([
      [1600, 1200],
      [1248, 936],
      [973, 730],
      [759, 569],
      [592, 444],
    ]);
  });
});
