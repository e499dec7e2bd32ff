#!/usr/bin/env python3
"""Writes a large 8-bit grey BMP for the window benchmarks: a dark animal-like
silhouette (body, neck, head, legs, tail, a few holes) on white, like a
thresholded photo. Usage: make_large_picture.py WIDTH HEIGHT OUT.bmp"""
import struct
import sys


def shapes(width, height):
    # (centre x, centre y, half width, half height, ink): fractions of the picture.
    body = [(0.50, 0.50, 0.30, 0.18, 0), (0.76, 0.32, 0.06, 0.16, 0), (0.82, 0.18, 0.09, 0.07, 0),
            (0.30, 0.76, 0.035, 0.17, 0), (0.42, 0.78, 0.035, 0.17, 0), (0.60, 0.78, 0.035, 0.17, 0),
            (0.70, 0.76, 0.035, 0.17, 0), (0.17, 0.44, 0.08, 0.025, 0)]
    holes = [(0.45, 0.47, 0.05, 0.04, 255), (0.58, 0.55, 0.03, 0.05, 255), (0.84, 0.17, 0.015, 0.012, 255)]
    return [(x * width, y * height, a * width, b * height, ink) for x, y, a, b, ink in body + holes]


def row_of(width, r, ellipses):
    row = bytearray(b"\xff" * width)
    for cx, cy, a, b, ink in ellipses:
        dy = (r + 0.5 - cy) / b
        if dy * dy >= 1:
            continue
        half = a * (1 - dy * dy) ** 0.5
        first, last = max(0, int(cx - half)), min(width, int(cx + half) + 1)
        if first < last:
            row[first:last] = bytes([ink]) * (last - first)
    return row


def main():
    width, height, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    stride = (width + 3) // 4 * 4
    palette = b"".join(bytes([g, g, g, 0]) for g in range(256))
    offset = 14 + 40 + len(palette)
    ellipses = shapes(width, height)
    with open(out, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + stride * height, 0, 0, offset))
        f.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, stride * height, 2835, 2835, 256, 0))
        f.write(palette)
        pad = bytes(stride - width)
        for r in reversed(range(height)):  # bottom-up
            f.write(row_of(width, r, ellipses) + pad)


if __name__ == "__main__":
    main()
