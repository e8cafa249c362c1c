#!/usr/bin/env python3
"""Draws Quillmate's icon for the desktop's hicolor theme: a scalable SVG, and 48 and 256
pixel PNGs rendered from it with rsvg-convert (package librsvg2-bin).

Run from the repository root: python3 scripts/make_icons.py
It writes desktop/icons/hicolor/{scalable,48x48,256x256}/apps/quillmate.{svg,png}.
The drawing is the one the program draws for its window and tray (src/shell/artwork.cpp):
a quill on a parchment square.
"""
import os
import subprocess

S = 256.0
OUT = os.path.join("desktop", "icons", "hicolor")


def p(x, y):
    return "%.2f,%.2f" % (x * S, y * S)


SVG = f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="{S:g}" height="{S:g}" viewBox="0 0 {S:g} {S:g}">
  <title>Quillmate</title>
  <rect x="4" y="4" width="{S - 8:g}" height="{S - 8:g}" rx="{S / 6:.2f}" ry="{S / 6:.2f}"
        fill="#F5E6B8" stroke="#6B4E16" stroke-width="8"/>
  <path d="M {p(0.18, 0.86)} C {p(0.25, 0.45)} {p(0.55, 0.12)} {p(0.88, 0.08)}
           C {p(0.80, 0.40)} {p(0.55, 0.70)} {p(0.18, 0.86)} Z" fill="#1F4E79"/>
  <line x1="{0.10 * S:.2f}" y1="{0.94 * S:.2f}" x2="{0.80 * S:.2f}" y2="{0.16 * S:.2f}"
        stroke="#3A2A0A" stroke-width="{S / 24:.2f}" stroke-linecap="round"/>
</svg>
"""


def main():
    scalable = os.path.join(OUT, "scalable", "apps", "quillmate.svg")
    os.makedirs(os.path.dirname(scalable), exist_ok=True)
    with open(scalable, "w", encoding="utf-8") as f:
        f.write(SVG)
    for size in (48, 256):
        png = os.path.join(OUT, "%dx%d" % (size, size), "apps", "quillmate.png")
        os.makedirs(os.path.dirname(png), exist_ok=True)
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", png, scalable], check=True)
        print("wrote", png)
    print("wrote", scalable)


if __name__ == "__main__":
    main()
