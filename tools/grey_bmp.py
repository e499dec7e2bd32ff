"""Writes 8-bit palettized BMP files with a grey colour table.

    python3 tools/grey_bmp.py WIDTH HEIGHT RAW OUT

wraps WIDTH x HEIGHT raw grey bytes (top row first, as ImageMagick's gray:
writes them) into OUT; the tools also import write_grey_bmp, and the tests
read_bmp_indices. ImageMagick
itself writes pictures of so few colours as 1- or 4-bit BMP files.
"""
import struct
import sys


def write_grey_bmp(path, width, height, pixels):
    stride = (width + 3) // 4 * 4
    rows = b''.join(pixels[r * width:(r + 1) * width] + bytes(stride - width) for r in reversed(range(height)))
    palette = b''.join(bytes((g, g, g, 0)) for g in range(256))
    offset = 14 + 40 + len(palette)
    head = struct.pack('<2sIHHI', b'BM', offset + len(rows), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    with open(path, 'wb') as out:
        out.write(head + info + palette + rows)


def read_bmp_indices(path):
    """The palette indices of an uncompressed 8-bit BMP, top row first, as a list of rows of bytes."""
    data = open(path, 'rb').read()
    offset = int.from_bytes(data[10:14], 'little')
    width = int.from_bytes(data[18:22], 'little', signed=True)
    height = int.from_bytes(data[22:26], 'little', signed=True)
    stride = (width + 3) // 4 * 4
    rows = [data[offset + s * stride: offset + s * stride + width] for s in range(abs(height))]
    return rows if height < 0 else list(reversed(rows))


if __name__ == '__main__':
    width, height = int(sys.argv[1]), int(sys.argv[2])
    with open(sys.argv[3], 'rb') as raw:
        write_grey_bmp(sys.argv[4], width, height, raw.read())
