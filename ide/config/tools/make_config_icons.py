#!/usr/bin/env python3
"""Draws the configuration page's node icons (ours) as small PNG files."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "icons")
sys.path.insert(0, os.path.join(HERE, "..", "..", "shell", "tools"))
from make_programming_icons import Canvas, png, BLUE, GREEN, GREY  # noqa: E402

WHITE = (255, 255, 255, 255)
ORANGE = (230, 130, 30, 255)


def gear(colour):
    c = Canvas()
    c.rect(4, 4, 11, 11, colour, fill=True)
    for x, y in ((7, 1), (7, 12), (1, 7), (12, 7)):
        c.rect(x, y, x + 2, y + 2, colour, fill=True)
    c.rect(6, 6, 9, 9, WHITE, fill=True)
    return c


def io_block(colour):
    c = Canvas()
    c.rect(3, 2, 12, 13, colour, fill=True)
    c.rect(3, 2, 12, 13, GREY)
    for y in (4, 7, 10):
        c.line(0, y, 2, y, GREY)
        c.line(13, y, 15, y, GREY)
    return c


def controller(colour):
    c = Canvas()
    c.rect(1, 3, 14, 12, colour, fill=True)
    c.rect(1, 3, 14, 12, GREY)
    c.rect(3, 5, 8, 8, WHITE, fill=True)
    for x in (10, 12):
        c.rect(x, 9, x, 10, GREEN, fill=True)
    return c


def section(colour):
    c = Canvas()
    c.rect(2, 2, 13, 13, WHITE, fill=True)
    c.rect(2, 2, 13, 13, colour)
    for y in (5, 8, 11):
        c.line(4, y, 11, y, colour)
    return c


def arrows(colour):
    c = Canvas()
    c.circle(7, 7, 5, colour)
    c.rect(10, 1, 13, 4, colour, fill=True)
    c.rect(2, 10, 5, 13, colour, fill=True)
    return c


def page(colour, mark):
    c = section(colour)
    c.rect(9, 9, 14, 14, mark, fill=True)
    return c


def transfer(colour, down):
    c = Canvas()
    c.rect(2, 11, 13, 14, GREY, fill=True)
    c.line(7, 1, 7, 9, colour)
    c.line(8, 1, 8, 9, colour)
    tip = 9 if down else 1
    step = -1 if down else 1
    for i in range(4):
        c.line(7 - i, tip + step * i, 8 + i, tip + step * i, colour)
    return c


ICONS = {
    "toggleAutoRefreshMode.png": arrows(GREEN),
    "refreshPage.png": page(BLUE, GREEN),
    "selectAllParameters.png": page(BLUE, BLUE),
    "readParameter.png": transfer(BLUE, False),
    "writeParameter.png": transfer(ORANGE, True),
    "readAll.png": page(BLUE, ORANGE),
    "configration.png": gear(BLUE),
    "io_config.png": io_block(ORANGE),
    "controller.png": controller(BLUE),
    "bios_params.png": section(BLUE),
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, canvas in ICONS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(png(canvas))
