#!/usr/bin/env python3
"""Draws the busy animation ide/foundation/icons/busy.gif: eight dots on a ring, one lit after the other."""
import math
import os
import struct

SIZE, FRAMES = 24, 8
PALETTE = [(255, 255, 255), (200, 200, 205), (120, 120, 130), (30, 110, 200)] + [(0, 0, 0)] * 4


def frame(step):
    px = [[0] * SIZE for _ in range(SIZE)]
    for i in range(FRAMES):
        ang = 2 * math.pi * i / FRAMES
        cx = SIZE / 2 + 8 * math.cos(ang)
        cy = SIZE / 2 + 8 * math.sin(ang)
        age = (step - i) % FRAMES
        colour = 3 if age == 0 else (2 if age == 1 else 1)
        for y in range(SIZE):
            for x in range(SIZE):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= 5.0:
                    px[y][x] = colour
    return [c for row in px for c in row]


def lzw(indices, min_size=3):
    # A clear code before the table would grow keeps every code 4 bits wide.
    clear, end = 1 << min_size, (1 << min_size) + 1
    codes = []
    for n, v in enumerate(indices):
        if n % 6 == 0:
            codes.append(clear)
        codes.append(v)
    codes.append(end)
    bits, acc, out = 0, 0, bytearray()
    for c in codes:
        acc |= c << bits
        bits += 4
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc & 0xFF)
    blocks = bytearray([min_size])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks + b"\0")


def main():
    data = bytearray(b"GIF89a" + struct.pack("<HHBBB", SIZE, SIZE, 0xF2, 0, 0))
    data += b"".join(bytes(c) for c in PALETTE)
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for step in range(FRAMES):
        data += b"\x21\xF9\x04" + struct.pack("<BHBB", 0x04, 10, 0, 0)  # 100 ms per frame
        data += b"\x2C" + struct.pack("<HHHHB", 0, 0, SIZE, SIZE, 0)
        data += lzw(frame(step))
    data += b"\x3B"
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "icons")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "busy.gif"), "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
