#!/usr/bin/env python3
"""Draws the Modbus and field pages' icons (ours) as small PNG files: 16 px, the big one 32 px."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

BLUE = (40, 110, 200, 255)
DARK = (50, 50, 60, 255)
GREEN = (40, 150, 60, 255)
RED = (200, 50, 40, 255)
ORANGE = (230, 140, 30, 255)
GREY = (150, 150, 160, 255)
WHITE = (255, 255, 255, 255)


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def dot(self, x, y, c):
        if 0 <= x < self.size and 0 <= y < self.size:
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

    def png(self):
        raw = b"".join(b"\0" + b"".join(struct.pack("BBBB", *p) for p in row) for row in self.px)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def device(c, s, colour):
    # A box with a display and two terminals.
    k = s // 16
    c.rect(2 * k, 3 * k, 13 * k, 12 * k, colour, True)
    c.rect(4 * k, 5 * k, 11 * k, 7 * k, WHITE, True)
    c.rect(4 * k, 9 * k, 5 * k, 10 * k, WHITE, True)
    c.rect(10 * k, 9 * k, 11 * k, 10 * k, WHITE, True)
    c.rect(7 * k, 13 * k, 8 * k, 15 * k - 1, DARK, True)


def draw(name, size=16):
    c = Canvas(size)
    if name == "user_modbus_device_big":
        device(c, size, BLUE)
    elif name == "user_modbus_device":
        device(c, size, BLUE)
    elif name == "generic_modbus_device":
        device(c, size, GREY)
    elif name == "ethernet":
        c.rect(3, 3, 12, 11, DARK, True)
        c.rect(5, 11, 10, 13, DARK, True)
        for x in (5, 7, 9):
            c.line(x, 4, x, 6, GREEN)
    elif name == "io_config":
        c.rect(2, 2, 13, 13, DARK)
        for y in (5, 8, 11):
            c.line(4, y, 11, y, BLUE)
    elif name == "add":
        c.rect(7, 2, 8, 13, GREEN, True)
        c.rect(2, 7, 13, 8, GREEN, True)
    elif name == "recale":
        c.rect(3, 3, 12, 12, BLUE)
        c.line(5, 10, 10, 5, BLUE)
        c.line(8, 5, 10, 5, BLUE)
        c.line(10, 5, 10, 7, BLUE)
    with open(os.path.join(HERE, name + ".png"), "wb") as f:
        f.write(c.png())


if __name__ == "__main__":
    draw("user_modbus_device_big", 32)
    # RS485, remove, import and output come with the project tree's icons.
    for n in ("user_modbus_device", "generic_modbus_device", "ethernet", "io_config", "add", "recale"):
        draw(n)
