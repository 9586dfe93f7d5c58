#!/usr/bin/env python3
"""Writes simfirmware/src/lcdfonts.c, the firmware's three LCD bitmap fonts.

The glyphs are the IDE's own 5x8 glyphs (ide/foundation/tools/lcd_glyphs.txt), so
the display editor and the controller draw the same letters: 6x8 adds a blank
column, 6x12 and 8x16 scale them. The four wide glyphs and the fallback box are
drawn here. Run from the repository root.
"""
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
GLYPHS = os.path.join(ROOT, "ide", "foundation", "tools", "lcd_glyphs.txt")
OUT = os.path.join(ROOT, "simfirmware", "src", "lcdfonts.c")

# 16x16 wide glyphs, in ascending code point order (the lookup searches them).
WIDE = [
    (0x4E07, [
        "................",
        "................",
        "################",
        "....#...........",
        "....#...........",
        "....##########..",
        "....#........#..",
        "...#.........#..",
        "...#.........#..",
        "..#..........#..",
        "..#..........#..",
        ".#...........#..",
        ".#.......#..#...",
        "#.........###...",
        "................",
        "................"]),
    (0x4E2D, [
        ".......#........",
        ".......#........",
        ".......#........",
        ".##############.",
        ".#.....#......#.",
        ".#.....#......#.",
        ".#.....#......#.",
        ".#.....#......#.",
        ".##############.",
        ".#.....#......#.",
        ".......#........",
        ".......#........",
        ".......#........",
        ".......#........",
        ".......#........",
        "................"]),
    (0x56FD, [
        "................",
        ".##############.",
        ".#............#.",
        ".#.##########.#.",
        ".#.....#......#.",
        ".#.....#......#.",
        ".#..########..#.",
        ".#.....#......#.",
        ".#.....#..#...#.",
        ".#.....#...#..#.",
        ".#.##########.#.",
        ".#............#.",
        ".##############.",
        ".#............#.",
        "................",
        "................"]),
    (0x5C81, [
        ".......#........",
        "...#...#...#....",
        "...#...#...#....",
        "...#########....",
        "................",
        ".....#..........",
        "....##########..",
        "...#.........#..",
        "..#.#.......#...",
        ".#...#.....#....",
        "......#...#.....",
        ".......#.#......",
        "........#.......",
        "......##.##.....",
        "....##.....###..",
        "................"]),
]


def load_glyphs():
    glyphs = {}
    with open(GLYPHS, encoding="ascii") as f:
        for line in f:
            if line.startswith(";;") or not line.strip():
                continue
            key, *rows = line.split()
            code = int(key, 16) if key.startswith("0x") else ord(key)
            glyphs[code] = rows
    assert sorted(glyphs) == list(range(0x20, 0x7F))
    return [glyphs[c] for c in range(0x20, 0x7F)]


def fallback(w, h):
    rows = []
    for r in range(h):
        if r in (1, h - 2):
            rows.append("." + "#" * (w - 2) + ".")
        elif 1 < r < h - 2:
            rows.append(".#" + "." * (w - 4) + "#.")
        else:
            rows.append("." * w)
    return rows


def scale(rows, columns, h, src_h=8):
    """Nearest-neighbour rows; columns lists the source column of each output column (None: blank)."""
    out = []
    for r in range(h):
        sr = r * src_h // h
        out.append("".join(rows[sr][c] if c is not None else "." for c in columns))
    return out


def pad(rows, w):
    return [r + "." * (w - len(r)) for r in rows]


def bitmap(rows, w, h):
    """LcdBitmap bytes: bands of 8 rows, a byte per column, bit 0 the top row."""
    data = []
    for band in range((h + 7) // 8):
        for c in range(w):
            b = 0
            for bit in range(8):
                r = band * 8 + bit
                if r < h and rows[r][c] == "#":
                    b |= 1 << bit
            data.append(b)
    return data


def font_table(name, narrow, slot_bytes, wide_glyphs):
    slots = [bitmap(g, narrow[0], narrow[1]) for g in narrow[2]]
    slots.append(bitmap(fallback(narrow[0], narrow[1]), narrow[0], narrow[1]))
    data = []
    for s in slots:
        data += s + [0] * (slot_bytes - len(s))
    if wide_glyphs:
        data += [0] * slot_bytes  # slot 96 stays free
        for rows in wide_glyphs:
            data += bitmap(rows, 16, 16)
    lines = ["const uint8_t %s[%d] = {" % (name, len(data))]
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02X" % b for b in data[i:i + 16]) + ",")
    lines.append("};")
    lines.append("const uint32_t %sSize = sizeof(%s);" % (name, name))
    return "\n".join(lines)


def main():
    glyphs = load_glyphs()
    g6x8 = [pad(g, 6) for g in glyphs]
    g6x12 = [scale(g, [0, 1, 2, 3, 4, None], 12) for g in glyphs]
    g8x16 = [scale(g, [None, 0, 1, 2, 2, 3, 4, None], 16) for g in glyphs]
    parts = [
        "/* Generated by simfirmware/tools/make_lcd_fonts.py from ide/foundation/tools/lcd_glyphs.txt; do not edit. */",
        "#include \"lcd.h\"",
        "",
        font_table("g_font6x8Table", (6, 8, g6x8), 6, None),
        "",
        font_table("g_font6x12Table", (6, 12, g6x12), 12, None),
        "",
        font_table("g_font8x16Table", (8, 16, g8x16), 16, [rows for _, rows in WIDE]),
        "",
    ]
    with open(OUT, "w", encoding="ascii") as f:
        f.write("\n".join(parts))


if __name__ == "__main__":
    main()
