#!/usr/bin/env python3
"""Writes the program's pictures: the five 16 x 15 toolbar images and the
32 x 32 window icon as XPM text, and the icon as PNG files of 16 to 256 pixels
for the desktop's icon theme (icons/NxN/apps/ostrelo.png). Run it from anywhere;
the results are committed beside it, so building needs no Python.

Each picture is drawn as rows of characters; the legend maps a character to
an XPM colour. The toolbar's light grey (192, 192, 192) background is drawn
transparent so the buttons take the toolbar's own colour.
"""
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent

TOOLBAR_LEGEND = {
    ' ': 'None',      # background
    'k': '#000000',   # outline and glyphs
    'd': '#808000',   # back of the folder
    'y': '#FFFF00',   # front flap of the folder
}

# 0: an open folder.
OPEN_FOLDER = [
    "                ",
    "                ",
    " kkkk           ",
    "kddddk          ",
    "kdddddkkkkkk    ",
    "kddddddddddk    ",
    "kdddkkkkkkkkkkkk",
    "kddkyyyyyyyyyyk ",
    "kddkyyyyyyyyyk  ",
    "kdkyyyyyyyyyk   ",
    "kdkyyyyyyyyk    ",
    "kkyyyyyyyyk     ",
    "kkkkkkkkkk      ",
    "                ",
    "                ",
]


def triangle_right(left, top, height):
    """Cells of a solid triangle pointing right, its flat side at column `left`."""
    half = height // 2
    return {(top + r, left + c)
            for r in range(height)
            for c in range(half + 1 - abs(r - half))}


def triangle_left(right, top, height):
    """Cells of a solid triangle pointing left, its flat side at column `right`."""
    return {(r, 2 * right - c) for (r, c) in triangle_right(right, top, height)}


def bar(left, top, width, height):
    return {(top + r, left + c) for r in range(height) for c in range(width)}


def picture(width, height, cells, ink='k'):
    rows = [[' '] * width for _ in range(height)]
    for r, c in cells:
        rows[r][c] = ink
    return [''.join(row) for row in rows]


TOOLBAR_IMAGES = {
    'open': OPEN_FOLDER,
    # 1: a right-pointing triangle.
    'step': picture(16, 15, triangle_right(5, 2, 11)),
    # 2: two right-pointing triangles before a vertical bar.
    'fast_forward': picture(16, 15, triangle_right(1, 3, 9) | triangle_right(7, 3, 9)
                            | bar(13, 3, 2, 9)),
    # 3: a square.
    'stop': picture(16, 15, bar(3, 3, 9, 9)),
    # 4: a vertical bar before two left-pointing triangles.
    'restart': picture(16, 15, bar(1, 3, 2, 9) | triangle_left(8, 3, 9)
                       | triangle_left(14, 3, 9)),
}


ICON_LEGEND = {' ': 'None', 'k': '#000000', 'r': '#FF0000'}


def icon(size=32):
    """A black bar with its medial axis in red: four diagonals from the corners
    meet a line along the middle, the shape every method here draws. At 32
    pixels it is the window's icon; smaller sizes keep one-pixel lines, so the
    axis stays sharp instead of blurring into the bar."""
    left = round(3 * size / 32)
    height = 2 * round(6.5 * size / 32 - 0.5) + 1  # odd, so the axis has a middle row
    width = size - 2 * left
    top = (size - height) // 2
    bottom, right = top + height - 1, left + width - 1
    middle = top + height // 2
    shape = bar(left, top, width, height)
    reach = middle - top - 1
    axis = {(middle, c) for c in range(left + 1 + reach, right - reach)}
    for step in range(reach):
        for r, c in ((top + 1 + step, left + 1 + step), (top + 1 + step, right - 1 - step),
                     (bottom - 1 - step, left + 1 + step), (bottom - 1 - step, right - 1 - step)):
            axis.add((r, c))
    rows = [list(row) for row in picture(size, size, shape)]
    for r, c in axis:
        rows[r][c] = 'r'
    return [''.join(row) for row in rows]


def magnified(rows, factor):
    """Each pixel as a factor x factor block: the large icons keep the
    pixel-drawn look of the small one."""
    return [''.join(ch * factor for ch in row) for row in rows for _ in range(factor)]


# Theme sizes and how each is drawn: small ones at their own size, the large
# ones as whole multiples of a small one.
ICON_SIZES = {16: (16, 1), 24: (24, 1), 32: (32, 1), 48: (24, 2), 64: (32, 2),
              128: (32, 4), 256: (32, 8)}


def write_xpm(path, name, rows, legend):
    height, width = len(rows), len(rows[0])
    assert all(len(row) == width for row in rows), name
    used = sorted({ch for row in rows for ch in row})
    lines = [f'"{width} {height} {len(used)} 1",']
    lines += [f'"{ch} c {legend[ch]}",' for ch in used]
    lines += [f'"{row}",' for row in rows]
    lines[-1] = lines[-1].rstrip(',')
    text = '/* XPM */\nstatic const char *' + name + '[] = {\n' + '\n'.join(lines) + '\n};\n'
    path.write_text(text)


def write_png(path, rows, legend):
    """An RGBA PNG of the rows; 'None' is transparent."""
    def rgba(colour):
        return b'\0\0\0\0' if colour == 'None' else bytes.fromhex(colour[1:]) + b'\xff'
    pixels = {ch: rgba(colour) for ch, colour in legend.items()}
    raw = b''.join(b'\0' + b''.join(pixels[ch] for ch in row) for row in rows)

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data
                + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack('>IIBBBBB', len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header)
                     + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    for name, rows in TOOLBAR_IMAGES.items():
        write_xpm(HERE / f'toolbar_{name}.xpm', f'toolbar_{name}', rows, TOOLBAR_LEGEND)
    write_xpm(HERE / 'ostrelo.xpm', 'ostrelo', icon(), ICON_LEGEND)
    for size, (drawn, factor) in ICON_SIZES.items():
        write_png(HERE / 'icons' / f'{size}x{size}' / 'apps' / 'ostrelo.png',
                  magnified(icon(drawn), factor), ICON_LEGEND)


if __name__ == '__main__':
    main()
