// Pictures as the engine takes them: 8-bit BMP files as they are, anything
// else the browser decodes as grey levels, (B + 2G + R) / 4 over white.

const u16 = (bytes, at) => bytes[at] | (bytes[at + 1] << 8);
const i32 = (bytes, at) => bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24);

export function isEightBitBmp(bytes) {
  return bytes.length >= 30 && bytes[0] === 0x42 && bytes[1] === 0x4d && u16(bytes, 28) === 8;
}

// The size a BMP's header claims, so a huge one is refused before reading.
export function bmpSize(bytes) {
  return { width: Math.abs(i32(bytes, 18)), height: Math.abs(i32(bytes, 22)) };
}

// Each channel over white, rounded to the nearest, then the luminance.
export function greyLevels(bitmap) {
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext("2d", { willReadFrequently: true });
  context.drawImage(bitmap, 0, 0);
  const rgba = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
  const levels = new Uint8Array(bitmap.width * bitmap.height);
  for (let i = 0, p = 0; i < levels.length; i += 1, p += 4) {
    const alpha = rgba[p + 3];
    const over = (channel) => Math.floor((channel * alpha + 255 * (255 - alpha) + 127) / 255);
    levels[i] = (over(rgba[p + 2]) + 2 * over(rgba[p + 1]) + over(rgba[p])) >> 2;
  }
  return levels;
}
