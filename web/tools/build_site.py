#!/usr/bin/env python3
"""Builds the web edition's static site: the page, its scripts and styles,
the engine emscripten made, the page's texts in Spanish and English (from
web/page_texts.h and translations/ostrelo_en.ts) and the lessons' pictures.

    python3 web/tools/build_site.py --engine build-web/engine --out build-web/site
"""
import argparse
import json
import re
import shutil
import struct
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

WEB = Path(__file__).resolve().parent.parent
ROOT = WEB.parent
# Catalogue contexts whose Spanish the engine hands the page at run time.
ENGINE_CONTEXTS = ("ostrelo::PixelExplanation", "Methods")
MARKED = re.compile(r'\{"(\w+)",\s*OSTRELO_TRANSLATABLE\("([\w:]+)",\s*"((?:[^"\\]|\\.)*)"\)\}')


def c_string(text):
    return text.encode("latin-1", "backslashreplace").decode("unicode_escape").encode("latin-1").decode("utf-8") \
        if "\\" in text else text


def catalogue(ts_path):
    english = {}
    for context in ET.parse(ts_path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            finished = translation is not None and translation.get("type") not in ("unfinished", "obsolete", "vanished")
            english[(name, message.findtext("source"))] = translation.text if finished else None
    return english


def page_texts(english):
    texts, missing = {}, []
    for key, context, source in MARKED.findall((WEB / "page_texts.h").read_text(encoding="utf-8")):
        spanish = c_string(source)
        translation = english.get((context, spanish))
        if not translation:
            missing.append(f"{context}: {spanish}")
        texts[key] = {"es": spanish, "en": translation}
    if missing:
        sys.exit("These page texts have no finished English translation in translations/ostrelo_en.ts:\n  "
                 + "\n  ".join(missing))
    return texts


def write_texts(out, english):
    engine = {source: text for (context, source), text in sorted(english.items())
              if context in ENGINE_CONTEXTS and text}
    body = ("// Made by web/tools/build_site.py from web/page_texts.h and translations/ostrelo_en.ts.\n"
            f"export const PAGE_TEXTS = {json.dumps(page_texts(english), ensure_ascii=False, indent=0)};\n"
            f"export const ENGINE_TEXTS = {json.dumps(engine, ensure_ascii=False, indent=0)};\n")
    (out / "js" / "texts.js").write_text(body, encoding="utf-8")


def write_bmp(path, width, height, is_object):
    """An 8-bit BMP with a grey ramp: object pixels black, the rest white."""
    stride = (width + 3) & ~3
    rows = []
    for row in range(height - 1, -1, -1):  # bottom-up
        line = bytes(0 if is_object(col, row) else 255 for col in range(width))
        rows.append(line + bytes(stride - width))
    palette = b"".join(bytes((g, g, g, 0)) for g in range(256))
    offset = 14 + 40 + len(palette)
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    path.write_bytes(header + info + palette + pixels)


def write_lessons(out):
    lessons = out / "lessons"
    lessons.mkdir(exist_ok=True)

    def ring(col, row):
        d2 = (col - 127.5) ** 2 + (row - 127.5) ** 2
        return 60 ** 2 <= d2 <= 100 ** 2 or (abs(row - 128) < 12 and 40 < col < 216)

    def blob(col, row):
        circles = ((90, 100, 60), (170, 120, 55), (130, 180, 45))
        return any((col - x) ** 2 + (row - y) ** 2 <= r * r for x, y, r in circles)

    write_bmp(lessons / "ring.bmp", 256, 256, ring)
    write_bmp(lessons / "blob.bmp", 256, 256, blob)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", type=Path, required=True, help="emscripten's output folder")
    parser.add_argument("--out", type=Path, required=True)
    args = parser.parse_args()
    out = args.out
    if out.exists():
        shutil.rmtree(out)
    (out / "js").mkdir(parents=True)
    for name in ("index.html", "style.css"):
        shutil.copy2(WEB / name, out / name)
    for script in (WEB / "js").glob("*.js"):
        shutil.copy2(script, out / "js" / script.name)
    for name in ("engine.js", "engine.wasm", "engine.worker.js"):
        shutil.copy2(args.engine / name, out / name)
    write_texts(out, catalogue(ROOT / "translations" / "ostrelo_en.ts"))
    write_lessons(out)
    print(out)


if __name__ == "__main__":
    main()
