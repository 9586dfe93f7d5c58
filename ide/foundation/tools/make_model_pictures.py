#!/usr/bin/env python3
"""Draws the simple model pictures platform/data/simulation/<folder>/adv.png (run from the repository root)."""
import struct
import zlib

W, H = 360, 280
GLYPHS = {  # 5x7, one string per row
    "N": ["X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", "X...X"],
    "O": [".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."],
    "X": ["X...X", "X...X", ".X.X.", "..X..", ".X.X.", "X...X", "X...X"],
    "A": ["..X..", ".X.X.", "X...X", "X...X", "XXXXX", "X...X", "X...X"],
    "-": [".....", ".....", ".....", "XXXXX", ".....", ".....", "....."],
    "1": ["..X..", ".XX..", "..X..", "..X..", "..X..", "..X..", ".XXX."],
    "2": [".XXX.", "X...X", "....X", "...X.", "..X..", ".X...", "XXXXX"],
    "3": [".XXX.", "X...X", "....X", "..XX.", "....X", "X...X", ".XXX."],
}


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def picture(series, lcd, inputs, outputs):
    img = [[(255, 255, 255)] * W for _ in range(H)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(H, y1)):
            row = img[y]
            for x in range(max(0, x0), min(W, x1)):
                row[x] = colour

    def circle(cx, cy, r, colour):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    img[y][x] = colour

    def text(x, y, s, scale, colour):
        for ch in s:
            for gy, line in enumerate(GLYPHS[ch]):
                for gx, bit in enumerate(line):
                    if bit == "X":
                        rect(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, colour)
            x += 6 * scale

    rect(20, 30, 340, 250, (60, 60, 66))        # housing border
    rect(24, 34, 336, 246, (214, 216, 220))     # housing
    for row_y, count in ((44, inputs), (224, outputs)):  # terminal blocks
        rect(40, row_y - 6, 320, row_y + 14, (40, 40, 44))
        step = 280 // max(count, 1)
        for i in range(count):
            circle(40 + step // 2 + i * step, row_y + 4, 5, (170, 170, 176))
    if lcd:
        rect(50, 80, 190, 150, (30, 30, 30))
        rect(54, 84, 186, 146, (150, 190, 120))
        for i in range(4):                       # keypad
            rect(205 + i * 30, 126, 225 + i * 30, 146, (80, 80, 90))
    for i in range(8):                           # status lights
        circle(214 + (i % 4) * 30, 92 + (i // 4) * 18, 5, (40, 170, 70) if i % 3 else (220, 160, 30))
    text(60, 168, "NOXA-" + series, 4, (20, 40, 110))
    return img


if __name__ == "__main__":
    for folder, series, lcd, inputs, outputs in (("noxa1", "1", False, 8, 6), ("noxa2", "2", True, 12, 10),
                                                 ("noxa3", "3", True, 14, 12)):
        png(f"platform/data/simulation/{folder}/adv.png", picture(series, lcd, inputs, outputs))
