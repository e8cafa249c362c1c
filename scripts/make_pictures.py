#!/usr/bin/env python3
"""Paints the sample pictures of pic/ and writes them as JPEG with cjpeg (libjpeg-turbo-progs).

Run once from the repository root: python3 scripts/make_pictures.py
"""
import math
import os
import subprocess

W, H = 320, 240


def write(name, pixel):
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "pic", name)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    data = bytearray()
    for y in range(H):
        for x in range(W):
            r, g, b = pixel(x, y)
            data += bytes((max(0, min(255, int(r))), max(0, min(255, int(g))), max(0, min(255, int(b)))))
    ppm = b"P6\n%d %d\n255\n" % (W, H) + bytes(data)
    jpg = subprocess.run(["cjpeg", "-quality", "85"], input=ppm, capture_output=True, check=True).stdout
    with open(out, "wb") as f:
        f.write(jpg)


def sunset(x, y):
    t = y / H
    sky = (250 - 60 * t, 120 + 60 * (1 - t), 60 + 120 * t)
    if math.hypot(x - 160, y - 130) < 40:
        sky = (255, 220, 90)
    if y > 150:
        wave = 10 * math.sin(x / 9 + y / 3)
        sky = (40 + wave, 60 + wave, 120 + 2 * wave)
    return sky


def hills(x, y):
    ridge1 = 120 + 30 * math.sin(x / 40)
    ridge2 = 170 + 20 * math.sin(x / 25 + 1)
    if y > ridge2:
        return (60, 140 - (y - ridge2) / 3, 60)
    if y > ridge1:
        return (90, 110, 140)
    return (150 + y / 3, 200 + y / 6, 250)


def tiles(x, y):
    cx, cy = (x // 40) * 40 + 20, (y // 40) * 40 + 20
    d = math.hypot(x - cx, y - cy)
    hue = ((x // 40) + (y // 40)) % 3
    base = [(230, 80, 80), (80, 170, 230), (240, 200, 70)][hue]
    return base if d < 15 else (245, 240, 230)


def leaves(x, y):
    v = math.sin(x / 15) * math.cos(y / 11) + math.sin((x + y) / 23)
    return (40 + 30 * v, 130 + 50 * v, 50 + 20 * v)


write("sunset.jpg", sunset)
write("hills.jpg", hills)
write("tiles.jpg", tiles)
write("leaves.jpg", leaves)
