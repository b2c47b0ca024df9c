// Width and height of a WebP file from its header alone, or null when the bytes are no WebP.
export function webpSize(bytes) {
  if (bytes.length < 30 || bytes.toString("latin1", 0, 4) !== "RIFF" || bytes.toString("latin1", 8, 12) !== "WEBP") return null;
  const chunk = bytes.toString("latin1", 12, 16);
  if (chunk === "VP8 ") {
    if (bytes[23] !== 0x9d || bytes[24] !== 0x01 || bytes[25] !== 0x2a) return null;
    return { width: bytes.readUInt16LE(26) & 0x3fff, height: bytes.readUInt16LE(28) & 0x3fff };
  }
  if (chunk === "VP8L") {
    if (bytes[20] !== 0x2f) return null;
    const bits = bytes.readUInt32LE(21);
    return { width: (bits & 0x3fff) + 1, height: ((bits >>> 14) & 0x3fff) + 1 };
  }
  if (chunk === "VP8X") {
    return { width: bytes.readUIntLE(24, 3) + 1, height: bytes.readUIntLE(27, 3) + 1 };
  }
  return null;
}

export const PHOTO_TEXT_LIMIT = 795_000;

// A picture text the pages may send: base64 WebP within the side limit and the text limit.
export function acceptablePhoto(text, sideLimit) {
  if (typeof text !== "string" || text.length === 0 || text.length >= PHOTO_TEXT_LIMIT) return false;
  if (!/^[A-Za-z0-9+/]+={0,2}$/.test(text)) return false;
  const size = webpSize(Buffer.from(text, "base64"));
  return size !== null && size.width <= sideLimit && size.height <= sideLimit;
}
