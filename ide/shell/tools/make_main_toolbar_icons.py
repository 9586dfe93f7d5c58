#!/usr/bin/env python3
"""Draws the main window's toolbar icons and the application icon (ours) as PNG and ICO files.

The shapes are drawn four times finer than the picture and averaged down, so the
edges are smooth at 32 pixels. Run it and check in the files it writes.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "icons")
FINE = 4


class Canvas:
    """A picture of size x size pixels; coordinates are in pixels, drawn on a finer grid."""

    def __init__(self, size=32):
        self.size = size
        n = size * FINE
        self.n = n
        self.px = [[None] * n for _ in range(n)]

    def _fill(self, inside, colour, box=None):
        x0, y0, x1, y1 = box if box else (0, 0, self.size, self.size)
        for fy in range(max(0, int(y0 * FINE) - 1), min(self.n, int(math.ceil(y1 * FINE)) + 1)):
            y = (fy + 0.5) / FINE
            row = self.px[fy]
            for fx in range(max(0, int(x0 * FINE) - 1), min(self.n, int(math.ceil(x1 * FINE)) + 1)):
                if inside((fx + 0.5) / FINE, y):
                    row[fx] = colour

    def rect(self, x0, y0, x1, y1, colour):
        self._fill(lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, colour, (x0, y0, x1, y1))

    def frame(self, x0, y0, x1, y1, colour, width=1.0):
        self.rect(x0, y0, x1, y0 + width, colour)
        self.rect(x0, y1 - width, x1, y1, colour)
        self.rect(x0, y0, x0 + width, y1, colour)
        self.rect(x1 - width, y0, x1, y1, colour)

    def rounded(self, x0, y0, x1, y1, r, colour):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        self._fill(inside, colour, (x0, y0, x1, y1))

    def disc(self, cx, cy, r, colour):
        self._fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour, (cx - r, cy - r, cx + r, cy + r))

    def ring(self, cx, cy, r, width, colour, start=0.0, end=360.0):
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if abs(d - r) > width / 2:
                return False
            a = math.degrees(math.atan2(cy - y, x - cx)) % 360
            return start <= a <= end if start <= end else (a >= start or a <= end)
        m = r + width
        self._fill(inside, colour, (cx - m, cy - m, cx + m, cy + m))

    def line(self, ax, ay, bx, by, width, colour):
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy or 1e-9
        half = width / 2

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
            return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= half
        self._fill(inside, colour, (min(ax, bx) - half, min(ay, by) - half, max(ax, bx) + half, max(ay, by) + half))

    def polygon(self, points, colour):
        def inside(x, y):
            hit = False
            j = len(points) - 1
            for i in range(len(points)):
                xi, yi = points[i]
                xj, yj = points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    hit = not hit
                j = i
            return hit
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self._fill(inside, colour, (min(xs), min(ys), max(xs), max(ys)))

    def pixels(self):
        """Rows of (r, g, b, a): each pixel the average of its fine cells."""
        out = []
        for y in range(self.size):
            row = []
            for x in range(self.size):
                r = g = b = a = 0
                for fy in range(y * FINE, (y + 1) * FINE):
                    for fx in range(x * FINE, (x + 1) * FINE):
                        c = self.px[fy][fx]
                        if c:
                            r += c[0] * c[3]
                            g += c[1] * c[3]
                            b += c[2] * c[3]
                            a += c[3]
                if a:
                    row.append((round(r / a), round(g / a), round(b / a), round(a / (FINE * FINE))))
                else:
                    row.append((0, 0, 0, 0))
            out.append(row)
        return out


def png(canvas):
    size = canvas.size
    raw = b"".join(b"\0" + b"".join(struct.pack("BBBB", *p) for p in row) for row in canvas.pixels())

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(canvases):
    """One icon file holding every canvas as a 32-bit picture, the first one first."""
    bodies = []
    for canvas in canvases:
        size = canvas.size
        pixels = b"".join(struct.pack("BBBB", p[2], p[1], p[0], p[3]) for row in reversed(canvas.pixels()) for p in row)
        stride = ((size + 31) // 32) * 4
        mask = b"\0" * (stride * size)  # alpha carries the shape
        dib = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
        bodies.append((size, dib + pixels + mask))
    head = struct.pack("<HHH", 0, 1, len(bodies))
    offset = 6 + 16 * len(bodies)
    entries = b""
    for size, body in bodies:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(body), offset)
        offset += len(body)
    return head + entries + b"".join(body for _, body in bodies)


BLUE = (40, 90, 200, 255)
DARK_BLUE = (25, 55, 130, 255)
LIGHT_BLUE = (150, 190, 240, 255)
GREEN = (30, 150, 60, 255)
LIGHT_GREEN = (120, 210, 120, 255)
RED = (205, 45, 40, 255)
ORANGE = (235, 140, 30, 255)
GREY = (110, 110, 110, 255)
LIGHT_GREY = (200, 200, 200, 255)
DARK = (45, 45, 50, 255)
YELLOW = (240, 195, 50, 255)
DARK_YELLOW = (190, 140, 20, 255)
WHITE = (255, 255, 255, 255)


def page(c, x0, y0, x1, y1):
    """A sheet with a folded top right corner."""
    c.polygon([(x0, y0), (x1 - 7, y0), (x1, y0 + 7), (x1, y1), (x0, y1)], GREY)
    c.polygon([(x0 + 1.5, y0 + 1.5), (x1 - 7.5, y0 + 1.5), (x1 - 1.5, y0 + 7.5), (x1 - 1.5, y1 - 1.5), (x0 + 1.5, y1 - 1.5)], WHITE)
    c.polygon([(x1 - 7, y0), (x1 - 7, y0 + 7), (x1, y0 + 7)], LIGHT_GREY)


def plc(c, x0, y0, x1, y1):
    """A controller: a grey case with a dark display and three status lights."""
    c.rounded(x0, y0, x1, y1, 2, GREY)
    c.rounded(x0 + 1.5, y0 + 1.5, x1 - 1.5, y1 - 1.5, 1.5, LIGHT_GREY)
    c.rect(x0 + 3, y0 + 3, x1 - 3, y0 + 3 + (y1 - y0) * 0.35, DARK_BLUE)
    for i, col in enumerate((GREEN, YELLOW, RED)):
        c.disc(x0 + 5 + i * 4.5, y1 - 4.5, 1.6, col)


def screen(c, x0, y0, x1, y1, inner=LIGHT_BLUE):
    """A monitor on its foot."""
    c.rounded(x0, y0, x1, y1, 1.5, DARK)
    c.rect(x0 + 2, y0 + 2, x1 - 2, y1 - 2, inner)
    mid = (x0 + x1) / 2
    c.rect(mid - 1.5, y1, mid + 1.5, y1 + 3, DARK)
    c.rect(mid - 5, y1 + 3, mid + 5, y1 + 4.5, DARK)


def arrow_down(c, cx, y0, y1, colour, width=5):
    head = width + 3
    c.rect(cx - width / 2, y0, cx + width / 2, y1 - head + 1, colour)
    c.polygon([(cx - head, y1 - head), (cx + head, y1 - head), (cx, y1)], colour)


def arrow_right(c, x0, x1, cy, colour, width=4):
    head = width + 2.5
    c.rect(x0, cy - width / 2, x1 - head + 1, cy + width / 2, colour)
    c.polygon([(x1 - head, cy - head), (x1 - head, cy + head), (x1, cy)], colour)


def wave(c, x0, x1, cy, amp, colour, width=2.0):
    pts = [(x0, cy), (x0 + (x1 - x0) * 0.25, cy), (x0 + (x1 - x0) * 0.38, cy - amp), (x0 + (x1 - x0) * 0.52, cy + amp),
           (x0 + (x1 - x0) * 0.64, cy - amp * 0.5), (x0 + (x1 - x0) * 0.74, cy), (x1, cy)]
    for a, b in zip(pts, pts[1:]):
        c.line(a[0], a[1], b[0], b[1], width, colour)


def brand(c, s):
    """The Norvalt mark: a white N on a blue rounded square, s pixels wide."""
    k = s / 32
    c.rounded(0.5 * k, 0.5 * k, 31.5 * k, 31.5 * k, 6 * k, DARK_BLUE)
    c.rounded(2 * k, 2 * k, 30 * k, 30 * k, 5 * k, BLUE)
    c.rect(8 * k, 7 * k, 12 * k, 25 * k, WHITE)
    c.rect(20 * k, 7 * k, 24 * k, 25 * k, WHITE)
    c.polygon([(8 * k, 7 * k), (12.5 * k, 7 * k), (24 * k, 25 * k), (19.5 * k, 25 * k)], WHITE)
    c.disc(26 * k, 26 * k, 2.2 * k, YELLOW)


def draw(name, size=32):
    c = Canvas(size)
    if name == "open_project":
        c.polygon([(2, 7), (11, 7), (13, 10), (27, 10), (27, 26), (2, 26)], DARK_YELLOW)
        c.polygon([(6, 14), (31, 14), (27, 26), (2, 26)], YELLOW)
    elif name == "new_project":
        page(c, 5, 2, 25, 29)
        c.rect(18, 17, 22, 31, GREEN)
        c.rect(13, 22, 27, 26, GREEN)
    elif name == "save_project":
        c.rounded(3, 3, 29, 29, 2, DARK_BLUE)
        c.rect(8, 3, 24, 12, LIGHT_GREY)
        c.rect(19, 5, 22, 10, DARK_BLUE)
        c.rect(7, 17, 25, 29, WHITE)
        for y in (20, 23, 26):
            c.rect(9, y, 23, y + 1, LIGHT_GREY)
    elif name == "compile_project":
        for i in range(8):
            a = math.radians(i * 45)
            c.line(16 + 8 * math.cos(a), 16 + 8 * math.sin(a), 16 + 14 * math.cos(a), 16 + 14 * math.sin(a), 5, GREY)
        c.disc(16, 16, 10, GREY)
        c.disc(16, 16, 4, WHITE)
        c.line(20, 24, 24, 28, 3, GREEN)
        c.line(24, 28, 31, 19, 3, GREEN)
    elif name == "modbus_connect":
        # plug and socket about to meet
        c.rounded(2, 10, 12, 22, 2, GREY)
        c.rect(12, 12, 16, 14, DARK)
        c.rect(12, 18, 16, 20, DARK)
        c.rounded(18, 10, 28, 22, 2, BLUE)
        c.rect(0, 15, 2, 17, DARK)
        c.rect(28, 15, 32, 17, DARK_BLUE)
        c.rect(19.5, 12, 21, 14, DARK_BLUE)
        c.rect(19.5, 18, 21, 20, DARK_BLUE)
    elif name == "download_plc_code":
        plc(c, 3, 15, 29, 31)
        arrow_down(c, 16, 0, 15, GREEN)
    elif name == "live_debug_mode":
        screen(c, 2, 3, 30, 23, WHITE)
        wave(c, 5, 27, 13, 6, GREEN, 2.2)
    elif name == "simulation":
        screen(c, 2, 3, 30, 23, LIGHT_BLUE)
        c.polygon([(12, 7), (12, 19), (22, 13)], GREEN)
    elif name == "template_root":
        for i, col in enumerate((LIGHT_GREY, LIGHT_BLUE, WHITE)):
            x0, y0 = 3 + 3 * i, 2 + 3 * i
            c.rect(x0, y0, x0 + 18, y0 + 23, GREY)
            c.rect(x0 + 1.3, y0 + 1.3, x0 + 16.7, y0 + 21.7, col)
        for y in (15, 19, 23):
            c.rect(12, y, 23, y + 1.4, BLUE)
    elif name == "prjPLC_to_PC":
        plc(c, 0, 12, 13, 28)
        screen(c, 18, 5, 32, 21, LIGHT_BLUE)
        arrow_right(c, 9, 22, 8, GREEN, 3)
    elif name == "up_live_debug":
        c.ring(16, 16, 10.5, 3.5, GREEN, 30, 300)
        c.polygon([(21, 2), (30, 8), (21, 14)], GREEN)
        wave(c, 9, 23, 17, 4, BLUE, 2)
    elif name == "safety":
        shield = [(16, 1), (29, 6), (28, 18), (16, 31), (4, 18), (3, 6)]
        c.polygon(shield, DARK_BLUE)
        c.polygon([(16, 3.5), (26.5, 7.5), (25.8, 17.5), (16, 28.3), (6.2, 17.5), (5.5, 7.5)], BLUE)
        c.ring(16, 13, 3.6, 2, WHITE, 0, 180)
        c.rect(12.4, 13, 14.4, 15, WHITE)
        c.rect(17.6, 13, 19.6, 15, WHITE)
        c.rounded(11, 14.5, 21, 23, 1, YELLOW)
        c.disc(16, 18, 1.5, DARK)
    elif name == "temp":
        brand(c, size)
    return c


PNGS = ["open_project", "new_project", "save_project", "compile_project", "modbus_connect", "download_plc_code",
        "live_debug_mode", "simulation", "template_root", "prjPLC_to_PC", "up_live_debug", "safety", "temp"]
# The application icon also makes the splash picture: the largest size first.
ICON_SIZES = [128, 48, 32, 16]

if __name__ == "__main__":
    for name in PNGS:
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(png(draw(name)))
    with open(os.path.join(OUT, "Norvalt.ico"), "wb") as f:
        f.write(ico([draw("temp", s) for s in ICON_SIZES]))
