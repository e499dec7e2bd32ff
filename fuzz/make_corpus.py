#!/usr/bin/env python3
"""Writes the seed corpus of the BMP fuzzers into the folder named on the
command line: the kinds of file a BMP test suite holds, good, questionable
and bad, each small enough for the fuzzer to mutate quickly.

    fuzz/make_corpus.py build-fuzz/seeds
"""
import struct
import sys
from pathlib import Path


def file_header(off_bits, total):
    return b"BM" + struct.pack("<IHHI", total, 0, 0, off_bits)


def info_header(width, height, bits=8, compression=0, size=40, clr_used=0, size_image=0):
    head = struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression,
                       size_image, 2835, 2835, clr_used, 0)
    # Larger headers (108, 124 bytes) carry masks, colour space and gamma:
    # zeros are as good as any for a reader that skips them.
    return head + bytes(max(0, size - 40))


def grey_table(entries):
    return b"".join(bytes((i * 255 // max(1, entries - 1),) * 3 + (0,)) for i in range(entries))


def rows(width, height, bits=8):
    stride = (bits * width + 31) // 32 * 4
    data = bytearray()
    for r in range(height):
        row = bytes((r * 7 + c * 13) & 0xFF for c in range(stride))
        data += row[: (bits * width + 7) // 8] + bytes(stride - (bits * width + 7) // 8)
    return bytes(data)


def bmp(width, height, bits=8, compression=0, size=40, table=256, clr_used=0,
        pixels=None, off_bits=None, cut=0, tail=b""):
    """A file laid out as its headers say, unless told otherwise."""
    table_bytes = grey_table(table)
    if pixels is None:
        pixels = rows(abs(width), abs(height), bits) if bits else b""
    front = 14 + size + len(table_bytes)
    off_bits = front if off_bits is None else off_bits
    body = info_header(width, height, bits, compression, size, clr_used, len(pixels))
    data = file_header(off_bits, front + len(pixels)) + body + table_bytes + pixels + tail
    return data[: len(data) - cut] if cut else data


def os2(width, height, bits=8):
    """The 12-byte header: 16-bit sizes and 3-byte colour entries."""
    head = struct.pack("<IHHHH", 12, width, height, 1, bits)
    table = b"".join(bytes((i, i, i)) for i in range(1 << bits if bits <= 8 else 0))
    off = 14 + 12 + len(table)
    pixels = rows(width, height, bits)
    return file_header(off, off + len(pixels)) + head + table + pixels


def rle8(width, height):
    runs = bytearray()
    for r in range(height):
        runs += bytes((width, r & 0xFF))
        runs += b"\x00\x00"
    runs += b"\x00\x01"
    return bmp(width, height, compression=1, pixels=bytes(runs))


def seeds():
    good = {}
    for width in range(1, 9):  # every row padding: width mod 4 = 0..3
        good[f"good-8bit-w{width}"] = bmp(width, 3)
    good["good-8bit-17x5"] = bmp(17, 5)
    good["good-16-colours"] = bmp(6, 4, table=16, clr_used=16)
    good["good-16-colours-long"] = bmp(16, 64, table=16, clr_used=16)
    good["good-2-colours-table"] = bmp(4, 4, table=2, clr_used=2)
    good["good-clrused-300"] = bmp(5, 2, clr_used=300)
    good["good-header-108"] = bmp(7, 3, size=108)
    good["good-header-124"] = bmp(9, 2, size=124)
    good["good-pixels-behind-gap"] = bmp(4, 2, off_bits=14 + 40 + 1024 + 16, pixels=bytes(16) + rows(4, 2))
    good["good-trailing-bytes"] = bmp(3, 3, tail=b"\xff" * 33)

    questionable = {
        "q-os2-header": os2(4, 3),
        "q-os2v2-header-64": bmp(5, 3, size=64),
        "q-top-down": bmp(5, -3),
        "q-negative-width": bmp(-5, 3),
        "q-zero-width": bmp(0, 7),
        "q-zero-height": bmp(9, 0),
        "q-zero-both": bmp(0, 0),
        "q-huge-offset": bmp(4, 4, off_bits=0x7FFFFFF0),
        "q-huge-offset-empty": bmp(0, 5, off_bits=0xFFFFFFFF),
        "q-offset-inside-header": bmp(4, 4, off_bits=20),
        "q-offset-zero": bmp(4, 4, off_bits=0),
        "q-bfsize-wrong": file_header(1078, 3) + bmp(4, 1)[14:],
        "q-table-overlaps-pixels": bmp(8, 2, table=16, clr_used=16),
        "q-clrused-huge": bmp(3, 2, clr_used=0xFFFFFFFF),
        "q-header-size-huge": bmp(3, 2)[:14] + struct.pack("<I", 0xFFFFFFF0) + bmp(3, 2)[18:],
        "q-planes-size-image-garbage": bmp(3, 2)[:26] + b"\x09\x00" + bmp(3, 2)[28:34]
        + b"\xff\xff\xff\xff" + bmp(3, 2)[38:],
    }

    bad = {
        "bad-rle8": rle8(8, 4),
        "bad-rle4": bmp(8, 2, bits=4, compression=2, table=16, pixels=b"\x08\x12\x00\x00\x00\x01"),
        "bad-bitfields": bmp(4, 2, bits=16, compression=3, table=0),
        "bad-jpeg-compression": bmp(4, 2, compression=4),
        "bad-unknown-compression": bmp(4, 2, compression=0xFFFFFFFF),
        "bad-no-signature": b"MB" + bmp(3, 3)[2:],
        "bad-empty": b"",
        "bad-file-header-only": bmp(3, 3)[:14],
        "bad-info-header-cut": bmp(3, 3)[:40],
        "bad-53-bytes": bmp(3, 3)[:53],
        "bad-table-cut": bmp(3, 3)[:14 + 40 + 500],
        "bad-16-colour-table-cut": bmp(2, 2, table=16, clr_used=16, pixels=b""),
        "bad-last-padding-cut": bmp(5, 3, cut=1),
        "bad-row-cut": bmp(8, 4, cut=8),
        "bad-overflow-width": bmp(0x7FFFFFFF, 2, pixels=b"\x01" * 16),
        "bad-overflow-area": bmp(65536, 65536, pixels=b"\x01" * 16),
        "bad-overflow-height-min": bmp(4, -0x80000000, pixels=b"\x01" * 16),
        "bad-overflow-32bit-stride": bmp(0x40000000, 1, pixels=b"\x01" * 16),
        "bad-large-claim-short-file": bmp(16384, 16384, pixels=b"\x00" * 64),
    }
    for bits in (0, 1, 4, 9, 16, 24, 32, 64):
        table = {1: 2, 4: 16}.get(bits, 0)
        bad[f"bad-bits-{bits}"] = bmp(4, 3, bits=bits, table=table)
    return {**good, **questionable, **bad}


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_corpus.py FOLDER")
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in seeds().items():
        (folder / f"{name}.bmp").write_bytes(data)
    print(f"{len(seeds())} seed files in {folder}")


if __name__ == "__main__":
    main()
