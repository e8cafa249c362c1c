#!/usr/bin/env python3
"""Draws the painter's cursors and writes them as 32x32 Windows cursor files (.cur).

Run once from the repository root: python3 scripts/make_cursors.py
The hot spots put the tip of each drawing where the tool acts, relative to the pointer:
pencil 16 left and 16 below, spray square 25 below, straw 3 right and 26 below,
eraser 5 right and 23 below.
"""
import math
import os
import struct

SIZE = 32
BLACK, WHITE, NONE = (0, 0, 0), (255, 255, 255), None


class Sprite:
    def __init__(self):
        self.px = [[NONE] * SIZE for _ in range(SIZE)]

    def set(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c, thick=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = round(x0 + (x1 - x0) * i / n)
            y = round(y0 + (y1 - y0) * i / n)
            for dx in range(-(thick // 2), thick - thick // 2):
                for dy in range(-(thick // 2), thick - thick // 2):
                    self.set(x + dx, y + dy, c)

    def rect(self, x0, y0, x1, y1, fill, edge=BLACK):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                on_edge = x in (x0, x1) or y in (y0, y1)
                self.set(x, y, edge if on_edge else fill)

    def circle(self, cx, cy, r, fill, edge=BLACK):
        for y in range(SIZE):
            for x in range(SIZE):
                d = math.hypot(x - cx, y - cy)
                if d <= r - 1:
                    if fill is not None:
                        self.set(x, y, fill)
                elif d <= r + 0.5:
                    self.set(x, y, edge)

    def outline(self):
        """A white rim around every black pixel keeps the cursor visible on dark pictures."""
        rim = []
        for y in range(SIZE):
            for x in range(SIZE):
                if self.px[y][x] is None:
                    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                        nx, ny = x + dx, y + dy
                        if 0 <= nx < SIZE and 0 <= ny < SIZE and self.px[ny][nx] == BLACK:
                            rim.append((x, y))
                            break
        for x, y in rim:
            self.px[y][x] = WHITE


def write_cur(path, sprite, hot):
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(SIZE)):  # bottom-up rows
        bits = 0
        for x in range(SIZE):
            c = sprite.px[y][x]
            if c is None:
                xor += bytes((0, 0, 0, 0))
                bits |= 1 << (31 - x)
            else:
                xor += bytes((c[2], c[1], c[0], 255))
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + bytes(xor) + bytes(mask)
    icondir = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, hot[0], hot[1], len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(icondir + entry + image)


def pencil():
    s = Sprite()
    # tip at (8, 16) = hot (24, 0) + (-16, 16)
    s.line(10, 14, 24, 0, BLACK, 1)
    s.line(13, 17, 27, 3, BLACK, 1)
    for i in range(1, 4):
        s.line(10 + i, 14 + i - 0, 24 + i, 0 + i, (240, 200, 60), 1)
    s.line(8, 16, 10, 14, BLACK)
    s.line(8, 16, 13, 17, BLACK)
    s.set(8, 16, BLACK)
    s.outline()
    return s, (24, 0)


def spray():
    s = Sprite()
    # can body above, nozzle at the top-left; the spray lands 25 below the hot spot
    s.rect(8, 4, 16, 18, (200, 60, 60))
    s.rect(10, 1, 13, 4, (160, 160, 160))
    s.line(4, 2, 10, 2, BLACK)
    for x, y in ((1, 25), (4, 27), (7, 25), (2, 29), (9, 28), (5, 30), (11, 26), (12, 30)):
        s.set(x, y, BLACK)
    s.outline()
    return s, (0, 0)


def bucket():
    s = Sprite()
    s.rect(10, 8, 24, 22, (60, 120, 220))
    s.line(10, 8, 17, 1, BLACK)
    s.line(24, 8, 17, 1, BLACK)
    s.line(9, 12, 2, 18, (60, 120, 220), 2)
    s.set(1, 19, BLACK)
    s.outline()
    return s, (1, 19)


def ibeam():
    s = Sprite()
    s.line(8, 2, 8, 20, BLACK)
    s.line(5, 1, 11, 1, BLACK)
    s.line(5, 21, 11, 21, BLACK)
    s.outline()
    return s, (8, 1)


def straw():
    s = Sprite()
    # tip at (3, 26) = hot (0, 0) + (3, 26)
    s.line(3, 26, 14, 15, BLACK, 2)
    s.line(15, 14, 20, 9, (120, 120, 120), 3)
    s.circle(23, 6, 4, BLACK)
    s.outline()
    return s, (0, 0)


def eraser():
    s = Sprite()
    # the rubbing edge meets (5, 23) = hot (0, 0) + (5, 23)
    for i in range(10):
        s.line(5 + i, 23 - i, 13 + i, 23 - i - 0, (240, 170, 190))
    s.line(5, 23, 13, 23, BLACK)
    s.line(5, 23, 14, 14, BLACK)
    s.line(14, 14, 22, 14, BLACK)
    s.line(13, 23, 22, 14, BLACK)
    s.outline()
    return s, (0, 0)


def magnifier(plus):
    s = Sprite()
    s.circle(11, 11, 8, WHITE)
    s.line(17, 17, 27, 27, BLACK, 3)
    s.line(7, 11, 15, 11, BLACK)
    if plus:
        s.line(11, 7, 11, 15, BLACK)
    s.outline()
    return s, (11, 11)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icon")
    os.makedirs(out, exist_ok=True)
    for name, (sprite, hot) in {
        "PEN04.cur": pencil(),
        "pen06.cur": spray(),
        "5.cur": bucket(),
        "6.cur": ibeam(),
        "1.cur": straw(),
        "2.cur": eraser(),
        "4.cur": magnifier(True),
        "3.cur": magnifier(False),
    }.items():
        write_cur(os.path.join(out, name), sprite, hot)


if __name__ == "__main__":
    main()
