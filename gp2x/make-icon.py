#!/usr/bin/python3
"""Draws the menu icon from the game's own look: a black field, a white
trail that turns twice, and the 5x5 hourglass target.

Usage: gp2x/make-icon.py OUT.png [SCALE]
The icon is 20x15, the screen's 4:3 at the size the menu shows it; SCALE
enlarges every pixel, for the desktop's icons.
"""
import sys

from PIL import Image, ImageDraw

WIDTH, HEIGHT = 20, 15
MARKER = ["#####", ".###.", "..#..", ".###.", "#####"]
# The trail, corner to corner: in from the left, down, then right.
TRAIL = [((0, 3), (7, 3)), ((7, 3), (7, 11)), ((7, 11), (11, 11))]
TARGET = (15, 5)


def draw(scale):
    icon = Image.new("RGB", (WIDTH, HEIGHT), "black")
    pen = ImageDraw.Draw(icon)
    for start, end in TRAIL:
        pen.line([start, end], fill="white")
    cx, cy = TARGET
    for row, line in enumerate(MARKER):
        for col, mark in enumerate(line):
            if mark == "#":
                icon.putpixel((cx - 2 + col, cy - 2 + row), (255, 255, 255))
    if scale > 1:
        icon = icon.resize((WIDTH * scale, HEIGHT * scale), Image.NEAREST)
    return icon


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    scale = int(sys.argv[2]) if len(sys.argv) == 3 else 1
    draw(scale).save(sys.argv[1], "PNG")


if __name__ == "__main__":
    main()
