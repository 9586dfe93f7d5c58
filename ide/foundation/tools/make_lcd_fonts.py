#!/usr/bin/env python3
"""Builds the IDE's LCD pixel fonts (TrueType outlines of our own 5x8 glyphs in lcd_glyphs.txt).

Writes ide/foundation/fonts/EPW_6_8.ttf, EPW_8_16.ttf and msgothic.ttc (a plain TrueType file
under the resource name the display editor asks for). Run from the repository root.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def load_glyphs():
    glyphs = {}
    with open(os.path.join(HERE, "lcd_glyphs.txt"), encoding="ascii") as f:
        for line in f:
            if line.startswith(";;") or not line.strip():
                continue
            key, *rows = line.split()
            code = int(key, 16) if key.startswith("0x") else ord(key)
            assert len(rows) == 8 and all(len(r) == 5 for r in rows), key
            glyphs[code] = rows
    assert sorted(glyphs) == list(range(0x20, 0x7F))
    return glyphs


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def rectangles(rows, style):
    """Dark pixel runs as rectangles (x0, y0, x1, y1) in pixel units, y up from the baseline."""
    sx, sy, bold, x_off = style["sx"], style["sy"], style["bold"], style["x_off"]
    out = []
    for r, row in enumerate(rows):
        top = (7 - r) * sy
        c = 0
        while c < 5:
            if row[c] != "#":
                c += 1
                continue
            start = c
            while c < 5 and row[c] == "#":
                c += 1
            out.append((x_off + start * sx, top - sy, x_off + c * sx + bold, top))
    return out


def simple_glyph(rects, unit):
    if not rects:
        return b"", (0, 0, 0, 0)
    pts, ends = [], []
    for x0, y0, x1, y1 in rects:
        # Clockwise with y up: top-left, top-right, bottom-right, bottom-left.
        pts += [(x0 * unit, y1 * unit), (x1 * unit, y1 * unit), (x1 * unit, y0 * unit), (x0 * unit, y0 * unit)]
        ends.append(len(pts) - 1)
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    box = (min(xs), min(ys), max(xs), max(ys))
    data = struct.pack(">hhhhh", len(ends), *box)
    data += struct.pack(">%dH" % len(ends), *ends)
    data += struct.pack(">H", 0)
    data += bytes([0x01]) * len(pts)
    px = py = 0
    xd, yd = b"", b""
    for x, y in pts:
        xd += struct.pack(">h", x - px)
        yd += struct.pack(">h", y - py)
        px, py = x, y
    data += xd + yd
    data += b"\0" * (-len(data) % 4)
    return data, box


def name_table(family):
    strings = {
        0: "Copyright the NOXA project developers; free to use, change and share.",
        1: family,
        2: "Regular",
        3: family + " 1.0",
        4: family,
        5: "Version 1.0",
        6: family.replace(" ", ""),
    }
    records, storage = [], b""
    for platform, encoding, language, codec in ((1, 0, 0, "latin-1"), (3, 1, 0x409, "utf-16-be")):
        for nid in sorted(strings):
            raw = strings[nid].encode(codec)
            records.append(struct.pack(">HHHHHH", platform, encoding, language, nid, len(raw), len(storage)))
            storage += raw
    header = struct.pack(">HHH", 0, len(records), 6 + 12 * len(records))
    return header + b"".join(records) + storage


def cmap_table(first, last):
    seg = struct.pack(">HHHHHH", 4, 0, 0, 4, 4, 1)  # format, length (patched), language, segCountX2, searchRange, entrySelector
    seg = seg[:8] + struct.pack(">HHH", 4, 1, 0)    # searchRange, entrySelector, rangeShift
    seg += struct.pack(">HH", last, 0xFFFF) + struct.pack(">H", 0)
    seg += struct.pack(">HH", first, 0xFFFF)
    seg += struct.pack(">HH", (1 - first) & 0xFFFF, 1)
    seg += struct.pack(">HH", 0, 0)
    seg = seg[:2] + struct.pack(">H", len(seg)) + seg[4:]
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + seg


def build(family, style, path):
    glyphs = load_glyphs()
    unit = style["unit"]
    em = style["em_px"] * unit
    advance = style["advance_px"] * unit
    ascent = style["ascent_px"] * unit
    descent = style["descent_px"] * unit

    # Glyph 0 is the .notdef box.
    notdef = [(1, 0, style["advance_px"] - 1, 1), (1, style["ascent_px"] - 1, style["advance_px"] - 1, style["ascent_px"]),
              (1, 1, 2, style["ascent_px"] - 1), (style["advance_px"] - 2, 1, style["advance_px"] - 1, style["ascent_px"] - 1)]
    outlines = [simple_glyph(notdef, unit)]
    for code in range(0x20, 0x7F):
        outlines.append(simple_glyph(rectangles(glyphs[code], style), unit))

    glyf, loca = b"", []
    for data, _ in outlines:
        loca.append(len(glyf))
        glyf += data
    loca.append(len(glyf))
    boxes = [box for data, box in outlines if data]
    x_min = min(b[0] for b in boxes)
    y_min = min(b[1] for b in boxes)
    x_max = max(b[2] for b in boxes)
    y_max = max(b[3] for b in boxes)
    max_points = max((len(d) and struct.unpack(">h", d[:2])[0] * 4) for d, _ in outlines)
    max_contours = max((len(d) and struct.unpack(">h", d[:2])[0]) for d, _ in outlines)

    tables = {}
    tables[b"head"] = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, em, 0, 0,
                                  x_min, y_min, x_max, y_max, 0, 8, 2, 1, 0)
    tables[b"hhea"] = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, ascent, -descent, 0, advance, 0, 0, x_max, 1, 0,
                                  0, 0, 0, 0, 0, 0, len(outlines))
    tables[b"maxp"] = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, len(outlines), max_points, max_contours, 0, 0, 2,
                                  0, 0, 0, 0, 0, 0, 0, 0)
    tables[b"OS/2"] = struct.pack(">HhHHHhhhhhhhhhhh10sIIII4sHHHhhhHHIIhhHHH", 4, advance, 400, 5, 0,
                                  em // 2, em // 2, 0, em // 8, em // 2, em // 2, 0, em // 3, unit, ascent // 2, 0,
                                  bytes([2, 11, 6, 9, 0, 0, 0, 0, 0, 0]), 1, 0, 0, 0, b"NOXA", 0x40, 0x20, 0x7E,
                                  ascent, -descent, 0, ascent, descent, 1, 0, 5 * style["sy"] * unit,
                                  7 * style["sy"] * unit, 0, 0x20, 1)
    tables[b"hmtx"] = b"".join(struct.pack(">Hh", advance, box[0] if data else 0) for data, box in outlines)
    tables[b"loca"] = struct.pack(">%dI" % len(loca), *loca)
    tables[b"glyf"] = glyf
    tables[b"cmap"] = cmap_table(0x20, 0x7E)
    tables[b"name"] = name_table(family)
    tables[b"post"] = struct.pack(">IIhhIIIII", 0x00030000, 0, -unit, unit // 2, 1, 0, 0, 0, 0)

    tags = sorted(tables)
    n = len(tags)
    search = 16 * (1 << (n.bit_length() - 1))
    header = struct.pack(">IHHHH", 0x00010000, n, search, n.bit_length() - 1, n * 16 - search)
    offset = len(header) + 16 * n
    directory, body = b"", b""
    for tag in tags:
        data = tables[tag]
        directory += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    font = bytearray(header + directory + body)
    head_at = offset + sum(len(tables[t]) + (-len(tables[t]) % 4) for t in tags[: tags.index(b"head")])
    struct.pack_into(">I", font, head_at + 8, (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(font)


if __name__ == "__main__":
    out = os.path.join(HERE, "..", "fonts")
    os.makedirs(out, exist_ok=True)
    small = dict(sx=1, sy=1, bold=0, x_off=0, unit=128, em_px=8, advance_px=6, ascent_px=7, descent_px=1)
    tall = dict(sx=1, sy=2, bold=1, x_off=1, unit=64, em_px=16, advance_px=8, ascent_px=14, descent_px=2)
    wide = dict(sx=2, sy=2, bold=0, x_off=1, unit=64, em_px=16, advance_px=12, ascent_px=14, descent_px=2)
    build("NOXA LCD 6x8", small, os.path.join(out, "EPW_6_8.ttf"))
    build("NOXA LCD 8x16", tall, os.path.join(out, "EPW_8_16.ttf"))
    build("NOXA LCD Gothic 12", wide, os.path.join(out, "msgothic.ttc"))
