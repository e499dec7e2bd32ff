// Small pictures for the browser tests, written as the tests need them, and
// an 8-bit BMP reader for what ostrelo-batch writes.
import { deflateSync } from "node:zlib";

// An 8-bit BMP: `palette` of [r, g, b] entries, `index(col, row)` per pixel.
export function bmp(width, height, palette, index) {
  const stride = (width + 3) & ~3;
  const offset = 14 + 40 + 4 * 256;
  const bytes = Buffer.alloc(offset + stride * height);
  bytes.write("BM", 0, "latin1");
  bytes.writeUInt32LE(bytes.length, 2);
  bytes.writeUInt32LE(offset, 10);
  bytes.writeUInt32LE(40, 14);
  bytes.writeInt32LE(width, 18);
  bytes.writeInt32LE(height, 22);
  bytes.writeUInt16LE(1, 26);
  bytes.writeUInt16LE(8, 28);
  bytes.writeUInt32LE(stride * height, 34);
  bytes.writeUInt32LE(256, 46);
  palette.forEach(([r, g, b], i) => { bytes[54 + 4 * i] = b; bytes[55 + 4 * i] = g; bytes[56 + 4 * i] = r; });
  for (let row = 0; row < height; row += 1) {
    const at = offset + (height - 1 - row) * stride;  // bottom-up
    for (let col = 0; col < width; col += 1) bytes[at + col] = index(col, row);
  }
  return bytes;
}

export const GREY_RAMP = Array.from({ length: 256 }, (_, g) => [g, g, g]);

// Black `inside(col, row)` on white.
export const silhouette = (width, height, inside) =>
  bmp(width, height, GREY_RAMP, (col, row) => (inside(col, row) ? 0 : 255));

// A thick shape with a hole and a spur: enough for every method to take a
// few steps and stages.
export function blobInside(col, row, scale = 1) {
  const x = col / scale;
  const y = row / scale;
  const disk = (x - 16) ** 2 + (y - 18) ** 2 <= 12 ** 2 && (x - 16) ** 2 + (y - 18) ** 2 > 3 ** 2;
  const bar = x >= 20 && x < 44 && y >= 12 && y < 22;
  const spur = x >= 36 && x < 41 && y >= 4 && y < 36;
  return disk || bar || spur;
}

// A truecolour PNG of `rgb(col, row)` -> [r, g, b].
export function png(width, height, rgb) {
  const raw = Buffer.alloc((3 * width + 1) * height);
  for (let row = 0; row < height; row += 1) {
    const at = row * (3 * width + 1);
    for (let col = 0; col < width; col += 1) raw.set(rgb(col, row), at + 1 + 3 * col);
  }
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (data) => {
    let c = 0xffffffff;
    for (const byte of data) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, "latin1");
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, tail]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;  // bits per channel
  header[9] = 2;  // truecolour
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header),
    chunk("IDAT", deflateSync(raw)), chunk("IEND", Buffer.alloc(0))]);
}

// An 8-bit BMP as RGBA, top row first, as the page's canvas holds it.
export function bmpToRgba(bytes) {
  const width = bytes.readInt32LE(18);
  const height = bytes.readInt32LE(22);
  const rows = Math.abs(height);
  const paletteAt = 14 + bytes.readUInt32LE(14);
  const offset = bytes.readUInt32LE(10);
  const stride = (width + 3) & ~3;
  const rgba = Buffer.alloc(width * rows * 4);
  for (let row = 0; row < rows; row += 1) {
    const line = offset + (height > 0 ? rows - 1 - row : row) * stride;
    for (let col = 0; col < width; col += 1) {
      const entry = paletteAt + 4 * bytes[line + col];
      const at = 4 * (row * width + col);
      rgba[at] = bytes[entry + 2];
      rgba[at + 1] = bytes[entry + 1];
      rgba[at + 2] = bytes[entry];
      rgba[at + 3] = 255;
    }
  }
  return { width, height: rows, rgba };
}
