#!/usr/bin/env python3
"""Writes MVXFixedTest.ttf: the fixed-metrics TrueType font that layout tests measure with.

Every character the font maps advances 600 units of a 1000-unit em; the win ascent is 800 and
the win descent 200, so at an em of N pixels every advance is 0.6 N, the ascent 0.8 N and the
descent 0.2 N (rounded). Spaces are empty; every other character is the same filled box from
x 100 to 500 and y 0 to 700, so drawn text shows exactly where each character sits.

Run it again only to change the font: python3 make-fixed-font.py [output]. Standard library only.
"""
import struct
import sys
from pathlib import Path

UNITS_PER_EM = 1000
ADVANCE = 600
WIN_ASCENT = 800
WIN_DESCENT = 200
BOX = (100, 0, 500, 700)  # xMin, yMin, xMax, yMax
FAMILY = "MVX Fixed Test"

# Ranges of characters the font maps (inclusive). Spaces among them get the empty glyph.
RANGES = [
    (0x0020, 0x007E), (0x00A0, 0x024F), (0x0370, 0x03FF), (0x0400, 0x04FF),
    (0x0590, 0x05FF), (0x0600, 0x06FF), (0x2000, 0x206F), (0x20AC, 0x20AC),
]
SPACES = {0x0020, 0x00A0} | set(range(0x2000, 0x200B))

GLYPH_NOTDEF, GLYPH_SPACE, GLYPH_BOX = 0, 1, 2


def checksum(data):
    data += b"\0" * ((4 - len(data) % 4) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def box_glyph():
    x0, y0, x1, y1 = BOX
    points = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]  # clockwise: a filled contour
    data = struct.pack(">hhhhh", 1, x0, y0, x1, y1)
    data += struct.pack(">H", len(points) - 1)  # end point of the one contour
    data += struct.pack(">H", 0)  # no instructions
    data += bytes([0x01] * len(points))  # every point on the curve, coordinates as words
    previous = 0
    for x, _ in points:
        data += struct.pack(">h", x - previous)
        previous = x
    previous = 0
    for _, y in points:
        data += struct.pack(">h", y - previous)
        previous = y
    return data


def glyf_and_loca():
    glyphs = [b"", b"", box_glyph()]
    glyf, offsets = b"", []
    for glyph in glyphs:
        offsets.append(len(glyf))
        glyf += glyph + b"\0" * ((4 - len(glyph) % 4) % 4)
    offsets.append(len(glyf))
    loca = b"".join(struct.pack(">I", o) for o in offsets)  # long offsets
    return glyf, loca, len(glyphs)


def cmap():
    # Format 4: one segment per range, each character looked up in the glyph id array.
    segments = list(RANGES) + [(0xFFFF, 0xFFFF)]
    seg_count = len(segments)
    ends = b"".join(struct.pack(">H", e) for _, e in segments)
    starts = b"".join(struct.pack(">H", s) for s, _ in segments)
    deltas = b"".join(struct.pack(">h", 1 if s == 0xFFFF else 0) for s, _ in segments)
    glyph_ids, range_offsets = b"", b""
    for index, (start, end) in enumerate(segments):
        if start == 0xFFFF:
            range_offsets += struct.pack(">H", 0)
            continue
        # Distance from this idRangeOffset entry to the segment's first glyph id.
        distance = (seg_count - index) * 2 + len(glyph_ids)
        range_offsets += struct.pack(">H", distance)
        for code in range(start, end + 1):
            glyph_ids += struct.pack(">H", GLYPH_SPACE if code in SPACES else GLYPH_BOX)
    power, log2 = 1, 0
    while power * 2 <= seg_count:
        power, log2 = power * 2, log2 + 1
    body = struct.pack(">HHHH", seg_count * 2, power * 2, log2, seg_count * 2 - power * 2)
    body += ends + struct.pack(">H", 0) + starts + deltas + range_offsets + glyph_ids
    subtable = struct.pack(">HHH", 4, 6 + len(body), 0) + body
    header = struct.pack(">HH", 0, 2)
    header += struct.pack(">HHI", 0, 3, 4 + 16)  # Unicode BMP
    header += struct.pack(">HHI", 3, 1, 4 + 16)  # Windows Unicode BMP, the same subtable
    return header + subtable


def name():
    records = {1: FAMILY, 2: "Regular", 3: FAMILY + " Regular", 4: FAMILY, 5: "Version 1.0", 6: "MVXFixedTest"}
    storage, entries = b"", b""
    for name_id, text in records.items():
        raw = text.encode("utf-16-be")
        entries += struct.pack(">HHHHHH", 3, 1, 0x409, name_id, len(raw), len(storage))
        storage += raw
    return struct.pack(">HHH", 0, len(records), 6 + 12 * len(records)) + entries + storage


def build():
    glyf, loca, glyph_count = glyf_and_loca()
    x0, y0, x1, y1 = BOX
    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, UNITS_PER_EM,
                       0, 0, 0, -WIN_DESCENT, ADVANCE, WIN_ASCENT, 0, 8, 2, 1, 0)
    hhea = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, WIN_ASCENT, -WIN_DESCENT, 0, ADVANCE, 0, 0, x1, 1, 0, 0,
                       0, 0, 0, 0, 0, 1)
    maxp = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, glyph_count, 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)
    os2 = struct.pack(">HhHHHhhhhhhhhhhh", 4, ADVANCE, 400, 5, 0, 650, 700, 0, 140, 650, 700, 0, 480, 50, 250, 0x0800)
    os2 += bytes([2, 11, 6, 9, 0, 0, 0, 0, 0, 0])  # panose: sans-serif, monospaced
    # Unicode ranges: Basic Latin, Latin-1, Latin Extended A and B, Greek, Cyrillic, Hebrew,
    # Arabic, General Punctuation, Currency Symbols.
    os2 += struct.pack(">IIII", (1 << 0) | (1 << 1) | (1 << 2) | (1 << 3) | (1 << 7) | (1 << 9) | (1 << 11) | (1 << 13) |
                       (1 << 31), 1 << (33 - 32), 0, 0)
    os2 += b"MVX "
    os2 += struct.pack(">HHH", 0x0040, 0x0020, 0xFFFF)
    os2 += struct.pack(">hhhHH", WIN_ASCENT, -WIN_DESCENT, 0, WIN_ASCENT, WIN_DESCENT)
    os2 += struct.pack(">II", 1 | (1 << 1) | (1 << 2) | (1 << 3) | (1 << 5) | (1 << 6), 0)  # code pages
    os2 += struct.pack(">hhHHH", 500, 700, 0, 0x20, 1)
    hmtx = struct.pack(">Hh", ADVANCE, 0) + struct.pack(">hh", 0, x0)  # one long metric, two bearings
    post = struct.pack(">IihhIIIII", 0x00030000, 0, -100, 50, 1, 0, 0, 0, 0)
    tables = {
        b"OS/2": os2, b"cmap": cmap(), b"glyf": glyf, b"head": head, b"hhea": hhea, b"hmtx": hmtx,
        b"loca": loca, b"maxp": maxp, b"name": name(), b"post": post,
    }
    tags = sorted(tables)
    power, log2 = 1, 0
    while power * 2 <= len(tags):
        power, log2 = power * 2, log2 + 1
    font = struct.pack(">IHHHH", 0x00010000, len(tags), power * 16, log2, len(tags) * 16 - power * 16)
    offset = 12 + 16 * len(tags)
    directory, data = b"", b""
    head_offset = 0
    for tag in tags:
        table = tables[tag]
        if tag == b"head":
            head_offset = offset
        directory += struct.pack(">4sIII", tag, checksum(table), offset, len(table))
        padded = table + b"\0" * ((4 - len(table) % 4) % 4)
        data += padded
        offset += len(padded)
    font = bytearray(font + directory + data)
    adjustment = (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF
    font[head_offset + 8:head_offset + 12] = struct.pack(">I", adjustment)
    return bytes(font)


if __name__ == "__main__":
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("MVXFixedTest.ttf")
    target.write_bytes(build())
