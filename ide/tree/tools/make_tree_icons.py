#!/usr/bin/env python3
"""Draws the project tree's node icons (ours) as small PNG files."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "icons")
# Icons that pages of several subsystems share live with the core's resources.
CORE_OUT = os.path.join(HERE, "..", "..", "core", "icons")
CORE = {"floder.png", "import.png", "output.png"}
sys.path.insert(0, os.path.join(HERE, "..", "..", "shell", "tools"))
from make_programming_icons import Canvas, png, BLUE, GREEN, RED, GREY  # noqa: E402

YELLOW = (225, 180, 40, 255)
PURPLE = (130, 60, 170, 255)
WHITE = (255, 255, 255, 255)


def block(colour, mark):
    c = Canvas()
    c.rect(2, 2, 13, 13, colour, fill=True)
    c.rect(2, 2, 13, 13, GREY)
    mark(c)
    return c


def letter_p(c):
    c.line(5, 4, 5, 11, WHITE); c.line(5, 4, 9, 4, WHITE); c.line(9, 4, 9, 7, WHITE); c.line(5, 7, 9, 7, WHITE)


def letter_f(c):
    c.line(5, 4, 5, 11, WHITE); c.line(5, 4, 10, 4, WHITE); c.line(5, 7, 9, 7, WHITE)


def letters_fb(c):
    c.line(4, 4, 4, 11, WHITE); c.line(4, 4, 7, 4, WHITE); c.line(4, 7, 6, 7, WHITE)
    c.line(9, 4, 9, 11, WHITE); c.line(9, 4, 11, 5, WHITE); c.line(9, 7, 11, 7, WHITE); c.line(9, 11, 11, 10, WHITE)


def folder(colour):
    c = Canvas()
    c.rect(1, 3, 6, 5, colour, fill=True)
    c.rect(1, 5, 14, 13, colour, fill=True)
    c.rect(1, 5, 14, 13, GREY)
    return c


def table(colour):
    c = Canvas()
    c.rect(2, 2, 13, 13, WHITE, fill=True)
    c.rect(2, 2, 13, 13, colour)
    for y in (5, 8, 11):
        c.line(2, y, 13, y, colour)
    c.line(6, 2, 6, 13, colour)
    return c


def arrow(colour, out):
    c = Canvas()
    c.rect(2, 3, 8, 12, GREY)
    if out:
        c.line(6, 8, 14, 8, colour); c.line(11, 5, 14, 8, colour); c.line(11, 11, 14, 8, colour)
    else:
        c.line(14, 8, 6, 8, colour); c.line(9, 5, 6, 8, colour); c.line(9, 11, 6, 8, colour)
    return c


def variable(colour):
    c = Canvas()
    c.rect(4, 4, 11, 11, colour, fill=True)
    c.rect(4, 4, 11, 11, GREY)
    return c


def project():
    c = Canvas()
    c.rect(2, 1, 13, 14, WHITE, fill=True)
    c.rect(2, 1, 13, 14, BLUE)
    for y in (4, 7, 10):
        c.line(4, y, 11, y, BLUE)
    return c


def play(colour, stop):
    c = Canvas()
    if stop:
        c.rect(4, 4, 11, 11, colour, fill=True)
    else:
        for x in range(4, 12):
            h = (x - 4) // 2
            c.line(x, 4 + h, x, 11 - h, colour)
    return c


def clock(colour):
    c = Canvas()
    c.rect(2, 2, 13, 13, colour)
    c.line(7, 4, 7, 8, colour)
    c.line(7, 8, 10, 8, colour)
    return c


def port():
    c = Canvas()
    c.rect(2, 5, 13, 10, GREY, fill=True)
    for x in (4, 7, 10):
        c.dot(x, 7, YELLOW)
        c.dot(x + 1, 8, YELLOW)
    return c


ICONS = {
    "io_mapping.png": table(GREEN),
    "RS485.png": port(),
    "tasks.png": folder(GREEN),
    "task.png": clock(BLUE),
    "program_instance.png": block(BLUE, letter_p),
    "taskTime_start_enable.png": play(GREEN, False),
    "taskTime_start_disenable.png": play(GREY, False),
    "taskTime_stop_enable.png": play(RED, True),
    "taskTime_stop_disenable.png": play(GREY, True),
    "fbd_program.png": block(BLUE, letter_p),
    "fbd_fc.png": block(GREEN, letter_f),
    "fbd_fb.png": block(PURPLE, letters_fb),
    "floder.png": folder(YELLOW),
    "globalVars_folder.png": folder(BLUE),
    "global_variable_table.png": table(BLUE),
    "output.png": arrow(GREEN, True),
    "import.png": arrow(BLUE, False),
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    os.makedirs(CORE_OUT, exist_ok=True)
    for name, canvas in ICONS.items():
        with open(os.path.join(CORE_OUT if name in CORE else OUT, name), "wb") as f:
            f.write(png(canvas))
