#!/usr/bin/env python3
"""Draws the black-and-white pictures (ours) that the display's picture dialogs open in, dist/cfg/BW."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "..", "platform", "data", "cfg", "BW")
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)


def png(w, h, dark):
    raw = b"".join(b"\0" + b"".join(struct.pack("BBBB", *(BLACK if dark(x, y) else WHITE)) for x in range(w))
                   for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def circle(cx, cy, r, fill):
    def f(x, y):
        d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
        return d <= r if fill else abs(d - r) < 0.8
    return f


PICTURES = {
    "lamp_on": (16, 16, circle(7.5, 7.5, 6.5, True)),
    "lamp_off": (16, 16, circle(7.5, 7.5, 6.5, False)),
    "arrow_right": (16, 16, lambda x, y: (3 <= x <= 12 and abs(y - 7.5) <= (12 - x) / 2) or (0 <= x <= 6 and 6 <= y <= 9)),
    "arrow_left": (16, 16, lambda x, y: (3 <= 15 - x <= 12 and abs(y - 7.5) <= (x - 3) / 2) or (9 <= x <= 15 and 6 <= y <= 9)),
    "motor": (24, 16, lambda x, y: circle(11.5, 7.5, 6.5, False)(x, y) or (9 <= x <= 14 and 6 <= y <= 9)),
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, (w, h, dark) in PICTURES.items():
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(png(w, h, dark))
