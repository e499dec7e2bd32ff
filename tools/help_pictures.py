"""Draws the small pictures of the method pages in res/help/: a shape before
and after each method, three times larger, side by side.

    python3 tools/help_pictures.py path/to/ostrelo-batch
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(__file__))
from grey_bmp import write_grey_bmp  # noqa: E402

METHODS = ['stentiford', 'axis-cityblock', 'axis-chessboard', 'axis-euclidean', 'zhang-suen', 'guo-hall',
           'morphological']
WIDTH, HEIGHT, SCALE = 72, 48, 3


def shape():
    """A rectangle with a hole beside a disc: black (0) on white (255)."""
    def black(x, y):
        rectangle = 6 <= x <= 44 and 8 <= y <= 40 and not (18 <= x <= 30 and 20 <= y <= 28)
        return rectangle or (x - 52) ** 2 + (y - 24) ** 2 <= 16 ** 2
    return bytes(0 if black(x, y) else 255 for y in range(HEIGHT) for x in range(WIDTH))


def read_bmp(path):
    """An 8-bit BMP's pixels as RGB rows, top row first."""
    data = open(path, 'rb').read()
    offset, = struct.unpack_from('<I', data, 10)
    width, height = struct.unpack_from('<ii', data, 18)
    colours, = struct.unpack_from('<I', data, 46)
    palette = [data[54 + 4 * i:54 + 4 * i + 3][::-1] for i in range(colours or 256)]
    stride = (width + 3) // 4 * 4
    rows = []
    for r in range(abs(height)):
        start = offset + (abs(height) - 1 - r if height > 0 else r) * stride
        rows.append([palette[v] for v in data[start:start + width]])
    return rows


def write_png(path, rows):
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    raw = b''.join(b'\0' + b''.join(row) for row in rows)
    head = struct.pack('>IIBBBBB', len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', head) + chunk(b'IDAT', zlib.compress(raw, 9)) +
                  chunk(b'IEND', b''))


def scaled(rows):
    return [[p for p in row for _ in range(SCALE)] for row in rows for _ in range(SCALE)]


def arrow(height, width=24):
    grey, white = bytes((85, 85, 85)), bytes((255, 255, 255))
    middle = height // 2
    return [[grey if 4 <= x <= 4 + (10 - abs(y - middle)) * 14 // 10 and abs(y - middle) <= 10 else white
             for x in range(width)] for y in range(height)]


def main():
    batch = sys.argv[1]
    out = os.path.join(os.path.dirname(__file__), '..', 'res', 'help')
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, 'shape.bmp')
        write_grey_bmp(source, WIDTH, HEIGHT, shape())
        before = scaled(read_bmp(source))
        for method in METHODS:
            result = os.path.join(work, method + '.bmp')
            subprocess.run([batch, '--method', method, '--threshold', '128', source, result], check=True,
                           stdout=subprocess.DEVNULL)
            after = scaled(read_bmp(result))
            gap = arrow(len(before))
            write_png(os.path.join(out, method + '.png'),
                      [b + g + a for b, g, a in zip(before, gap, after)])


if __name__ == '__main__':
    main()
