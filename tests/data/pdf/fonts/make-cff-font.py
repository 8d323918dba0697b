#!/usr/bin/env python3
"""Writes an OpenType font with CFF outlines (an 'OTTO' file): a face the font layer counts as
scalable but that cannot be embedded as a TrueType font file.

Usage: /usr/bin/python3 make-cff-font.py OUTPUT [FAMILY]   (needs python3-fonttools)
Every character of Basic Latin, Latin-1 and Cyrillic maps to one box glyph of 600 units.
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen


def main():
    output = sys.argv[1]
    family = sys.argv[2] if len(sys.argv) > 2 else "MVX CFF Test"
    codes = list(range(0x20, 0x7F)) + list(range(0xA0, 0x100)) + list(range(0x400, 0x460))
    names = [".notdef", "box"]
    builder = FontBuilder(1000, isTTF=False)
    builder.setupGlyphOrder(names)
    builder.setupCharacterMap({code: "box" for code in codes})
    pen = T2CharStringPen(600, None)
    pen.moveTo((100, 0))
    pen.lineTo((500, 0))
    pen.lineTo((500, 700))
    pen.lineTo((100, 700))
    pen.closePath()
    box = pen.getCharString()
    empty = T2CharStringPen(600, None).getCharString()
    builder.setupCFF(family.replace(" ", ""), {"FullName": family}, {".notdef": empty, "box": box}, {})
    builder.setupHorizontalMetrics({".notdef": (600, 0), "box": (600, 100)})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": family, "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    builder.setupPost()
    builder.save(output)


if __name__ == "__main__":
    main()
