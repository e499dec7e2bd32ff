#!/usr/bin/env python3
"""Writes the program's pictures as XPM text: the five 16 x 15 toolbar images
and the 32 x 32 window icon. Run it from anywhere; the results are committed
beside it, so building needs no Python.

Each picture is drawn as rows of characters; the legend maps a character to
an XPM colour. The toolbar's light grey (192, 192, 192) background is drawn
transparent so the buttons take the toolbar's own colour.
"""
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


def icon():
    """A black bar with its medial axis in red: four diagonals from the corners
    meet a line along the middle, the shape every method here draws."""
    top, left, height, width = 9, 3, 13, 26
    bottom, right = top + height - 1, left + width - 1
    middle = top + height // 2
    shape = bar(left, top, width, height)
    reach = middle - top - 1
    axis = {(middle, c) for c in range(left + 1 + reach, right - reach)}
    for step in range(reach):
        for r, c in ((top + 1 + step, left + 1 + step), (top + 1 + step, right - 1 - step),
                     (bottom - 1 - step, left + 1 + step), (bottom - 1 - step, right - 1 - step)):
            axis.add((r, c))
    rows = picture(32, 32, shape)
    rows = [list(row) for row in rows]
    for r, c in axis:
        rows[r][c] = 'r'
    return [''.join(row) for row in rows], {' ': 'None', 'k': '#000000', 'r': '#FF0000'}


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


def main():
    for name, rows in TOOLBAR_IMAGES.items():
        write_xpm(HERE / f'toolbar_{name}.xpm', f'toolbar_{name}', rows, TOOLBAR_LEGEND)
    rows, legend = icon()
    write_xpm(HERE / 'ostrelo.xpm', 'ostrelo', rows, legend)


if __name__ == '__main__':
    main()
