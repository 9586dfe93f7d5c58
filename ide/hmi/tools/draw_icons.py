#!/usr/bin/env python3
"""Draws the display editor's tool-bar and tree icons (ours) as small PNG files."""
import os
import struct
import zlib

SIZE = 16
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "icons")


class Canvas:
    def __init__(self):
        self.px = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]

    def dot(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c, fill=False):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if fill or x in (x0, x1) or y in (y0, y1):
                    self.dot(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.dot(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), c)

    def circle(self, cx, cy, r, c, fill=False):
        for y in range(SIZE):
            for x in range(SIZE):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if (fill and d <= r) or abs(d - r) < 0.6:
                    self.dot(x, y, c)


def png(canvas):
    raw = b"".join(b"\0" + b"".join(struct.pack("BBBB", *p) for p in row) for row in canvas.px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))



BLUE = (40, 90, 200, 255)
GREEN = (30, 150, 60, 255)
RED = (200, 40, 40, 255)
GREY = (90, 90, 90, 255)
YELLOW = (230, 180, 30, 255)
BLACK = (20, 20, 20, 255)


def draw(name):
    c = Canvas()
    if name == "display_text":
        c.line(3, 3, 12, 3, BLACK); c.line(7, 3, 7, 12, BLACK)
    elif name == "display_variable":
        c.rect(1, 4, 14, 11, BLUE); c.line(4, 6, 4, 9, BLACK); c.line(7, 6, 7, 9, BLACK); c.line(10, 6, 10, 9, BLACK)
    elif name == "display_picture":
        c.rect(1, 2, 14, 13, GREY); c.circle(5, 6, 1.5, YELLOW, True); c.line(2, 12, 7, 8, GREEN); c.line(7, 8, 13, 12, GREEN)
    elif name == "insert_animation":
        c.rect(1, 3, 9, 11, GREY); c.rect(5, 6, 14, 14, BLUE)
    elif name == "display_button":
        c.rect(1, 4, 14, 11, BLACK); c.rect(2, 5, 13, 10, GREY, True)
    elif name == "string_list":
        for y in (3, 7, 11):
            c.line(2, y, 13, y, BLACK)
    elif name == "set_stringlist":
        for y in (3, 7, 11):
            c.line(5, y, 13, y, BLACK); c.dot(2, y, BLUE)
    elif name in ("SendToBack", "BringToFront"):
        back, front = (BLUE, GREY) if name == "BringToFront" else (GREY, BLUE)
        c.rect(1, 1, 9, 9, back, True); c.rect(6, 6, 14, 14, front, True)
    elif name == "leftAlignment":
        c.line(2, 1, 2, 14, BLACK); c.rect(3, 3, 12, 6, BLUE, True); c.rect(3, 9, 8, 12, BLUE, True)
    elif name == "rightAlignment":
        c.line(13, 1, 13, 14, BLACK); c.rect(3, 3, 12, 6, BLUE, True); c.rect(7, 9, 12, 12, BLUE, True)
    elif name == "topAlignment":
        c.line(1, 2, 14, 2, BLACK); c.rect(3, 3, 6, 12, BLUE, True); c.rect(9, 3, 12, 8, BLUE, True)
    elif name == "bottomAlignment":
        c.line(1, 13, 14, 13, BLACK); c.rect(3, 3, 6, 12, BLUE, True); c.rect(9, 7, 12, 12, BLUE, True)
    elif name == "display_page_root":
        c.rect(1, 3, 11, 11, BLACK); c.rect(4, 5, 14, 13, BLACK); c.rect(5, 6, 13, 12, GREEN, True)
    elif name == "display_page":
        c.rect(2, 3, 13, 12, BLACK); c.rect(3, 4, 12, 11, GREEN, True)
    elif name == "enumeratives":
        for y in (3, 7, 11):
            c.dot(2, y, BLACK); c.dot(3, y, BLACK); c.line(6, y, 13, y, YELLOW)
    elif name == "iamge_lists":
        c.rect(1, 1, 8, 8, GREY); c.rect(4, 4, 11, 11, GREY); c.rect(7, 7, 14, 14, BLUE, True)
    return c


NAMES = ["display_text", "display_variable", "display_picture", "insert_animation", "display_button",
         "string_list", "set_stringlist", "SendToBack", "BringToFront", "leftAlignment", "rightAlignment",
         "topAlignment", "bottomAlignment", "display_page_root", "display_page", "enumeratives", "iamge_lists"]

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for n in NAMES:
        with open(os.path.join(OUT, n + ".png"), "wb") as f:
            f.write(png(draw(n)))
