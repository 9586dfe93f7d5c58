#!/usr/bin/env python3
"""Draws the programming page's toolbar and pane icons (ours) as small PNG and ICO files."""
import os
import struct
import zlib

SIZE = 16
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "icons")
# Icons that pages of several subsystems share live with the core's resources.
CORE_OUT = os.path.join(HERE, "..", "..", "core", "icons")
CORE = {"insert_block", "insert_comment", "insert_const", "insert_variable"}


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


def ico(canvas):
    pixels = b"".join(struct.pack("BBBB", p[2], p[1], p[0], p[3]) for row in reversed(canvas.px) for p in row)
    mask = b"\0\0\0\0" * SIZE  # 16 bits per row, padded to 32; alpha carries the shape
    dib = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    body = dib + pixels + mask
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(body), 22) + body


BLUE = (40, 90, 200, 255)
GREEN = (30, 150, 60, 255)
RED = (200, 40, 40, 255)
GREY = (90, 90, 90, 255)
YELLOW = (230, 180, 30, 255)
BLACK = (20, 20, 20, 255)


def block(c, col=BLUE):
    c.rect(4, 3, 11, 12, col)


def draw(name):
    c = Canvas()
    if name in ("increase_pin", "decrease_pin", "enable_pin"):
        block(c)
        c.line(1, 6, 3, 6, GREY)
        c.line(1, 9, 3, 9, GREY)
        if name == "increase_pin":
            c.line(8, 6, 8, 10, GREEN); c.line(6, 8, 10, 8, GREEN)
        elif name == "decrease_pin":
            c.line(6, 8, 10, 8, RED)
        else:
            c.line(12, 5, 14, 5, GREEN); c.line(1, 4, 3, 4, GREEN)
    elif name == "insert_block":
        block(c); c.rect(6, 5, 9, 10, BLUE, True)
    elif name == "insert_variable":
        c.rect(2, 5, 13, 10, GREEN); c.line(4, 7, 6, 9, GREEN); c.line(6, 9, 8, 7, GREEN)
    elif name == "insert_const":
        c.rect(2, 5, 13, 10, YELLOW); c.line(5, 7, 10, 7, BLACK); c.line(5, 8, 10, 8, BLACK)
    elif name == "insert_comment":
        c.rect(2, 3, 13, 10, GREY); c.line(4, 11, 4, 13, GREY); c.line(4, 6, 11, 6, GREY)
    elif name == "auto_connect":
        c.rect(1, 4, 4, 7, BLUE, True); c.rect(11, 8, 14, 11, BLUE, True); c.line(4, 6, 11, 9, GREEN)
    elif name in ("insert_contact", "insert_closed_contact"):
        c.line(0, 8, 5, 8, BLACK); c.line(10, 8, 15, 8, BLACK)
        c.line(5, 3, 5, 12, BLACK); c.line(10, 3, 10, 12, BLACK)
        if name == "insert_closed_contact":
            c.line(6, 12, 9, 3, RED)
    elif name == "insert_coil":
        c.line(0, 8, 4, 8, BLACK); c.line(11, 8, 15, 8, BLACK); c.circle(7.5, 8, 3.5, BLACK)
    elif name == "insert_block_ld":
        c.line(0, 8, 4, 8, BLACK); c.line(11, 8, 15, 8, BLACK); block(c, BLACK)
    elif name in ("insert_branch", "insert_up_branch"):
        y = 12 if name == "insert_branch" else 3
        c.line(0, 8, 15, 8, BLACK); c.line(3, 8, 3, y, GREEN); c.line(12, 8, 12, y, GREEN); c.line(3, y, 12, y, GREEN)
    elif name == "insert_network":
        c.line(1, 2, 1, 13, BLACK); c.line(1, 7, 14, 7, BLACK); c.line(11, 10, 11, 14, GREEN); c.line(9, 12, 13, 12, GREEN)
    elif name == "delete_network":
        c.line(1, 2, 1, 13, BLACK); c.line(1, 7, 14, 7, BLACK); c.line(9, 10, 13, 14, RED); c.line(13, 10, 9, 14, RED)
    elif name in ("open_all_network", "close_all_network"):
        c.rect(2, 2, 13, 13, GREY); c.line(5, 8, 10, 8, BLACK)
        if name == "open_all_network":
            c.line(7, 5, 7, 10, BLACK)
    elif name in ("undo", "redo"):
        xs = (3, 12) if name == "undo" else (12, 3)
        c.line(xs[0], 6, xs[1], 6, BLUE); c.line(xs[1], 6, xs[1], 12, BLUE)
        d = 1 if name == "undo" else -1
        c.line(xs[0], 6, xs[0] + 3 * d, 3, BLUE); c.line(xs[0], 6, xs[0] + 3 * d, 9, BLUE)
    elif name == "cross":
        c.line(7, 0, 7, 15, BLACK); c.line(0, 7, 15, 7, BLACK)
    elif name == "lib_manager":
        for x, col in ((2, BLUE), (6, GREEN), (10, YELLOW)):
            c.rect(x, 3, x + 3, 13, col)
    elif name == "refersh_lib":
        c.circle(7.5, 7.5, 5, GREEN); c.line(12, 2, 12, 6, GREEN); c.line(9, 6, 12, 6, GREEN)
    elif name in ("FavoritesHide", "FavoritesShow"):
        col = YELLOW if name == "FavoritesShow" else GREY
        for i in range(5):
            c.line(7, 2, 2 + i, 13, col); c.line(8, 2, 13 - i, 13, col)
        c.line(1, 6, 14, 6, col)
    elif name in ("FavoriteAddFolder", "Favorite_Folder"):
        c.rect(1, 4, 14, 13, YELLOW, True); c.rect(1, 2, 6, 4, YELLOW, True)
        if name == "FavoriteAddFolder":
            c.line(8, 6, 8, 11, BLACK); c.line(6, 8, 10, 8, BLACK)
    elif name == "project_info":
        c.rect(3, 1, 12, 14, GREY); c.rect(4, 2, 11, 13, (250, 250, 250, 255), True)
        for y in (4, 7, 10):
            c.line(5, y, 10, y, BLUE)
    return c


PNGS = ["increase_pin", "decrease_pin", "enable_pin", "insert_block", "insert_variable", "insert_const",
        "insert_comment", "auto_connect", "undo", "redo", "lib_manager", "refersh_lib", "FavoritesHide",
        "FavoritesShow", "FavoriteAddFolder", "Favorite_Folder", "project_info"]
ICOS = {"insert_contact": "insert_contact", "insert_closed_contact": "insert_closed_contact",
        "insert_coil": "insert_coil", "insert_block": "insert_block_ld", "insert_branch": "insert_branch",
        "insert_up_branch": "insert_up_branch", "insert_network": "insert_network",
        "delete_network": "delete_network", "open_all_network": "open_all_network",
        "close_all_network": "close_all_network", "cross": "cross"}

if __name__ == "__main__":
    os.makedirs(CORE_OUT, exist_ok=True)
    for name in PNGS:
        with open(os.path.join(CORE_OUT if name in CORE else OUT, name + ".png"), "wb") as f:
            f.write(png(draw(name)))
    for file, drawing in ICOS.items():
        with open(os.path.join(OUT, file + ".ico"), "wb") as f:
            f.write(ico(draw(drawing)))
