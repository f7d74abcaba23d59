#!/usr/bin/python3
"""Draws the menu icon from the game's own look: a black field, a white
trail that turns twice, and the 5x5 hourglass target.

Usage: gp2x/make-icon.py OUT.png [SIZE]
Without SIZE the icon is 20x15, the screen's 4:3 at the size the handheld's
menu shows it.  With SIZE it is a SIZE x SIZE desktop icon: the same art
enlarged by whole pixels and centred on the black field.
"""
import sys

from PIL import Image, ImageDraw

WIDTH, HEIGHT = 20, 15
MARKER = ["#####", ".###.", "..#..", ".###.", "#####"]
# The trail, corner to corner: in from the left, down, then right.
TRAIL = [((0, 3), (7, 3)), ((7, 3), (7, 11)), ((7, 11), (11, 11))]
TARGET = (15, 5)


def draw():
    icon = Image.new("RGB", (WIDTH, HEIGHT), "black")
    pen = ImageDraw.Draw(icon)
    for start, end in TRAIL:
        pen.line([start, end], fill="white")
    cx, cy = TARGET
    for row, line in enumerate(MARKER):
        for col, mark in enumerate(line):
            if mark == "#":
                icon.putpixel((cx - 2 + col, cy - 2 + row), (255, 255, 255))
    return icon


def square(size):
    scale = size // WIDTH
    art = draw().resize((WIDTH * scale, HEIGHT * scale), Image.NEAREST)
    icon = Image.new("RGB", (size, size), "black")
    icon.paste(art, ((size - art.width) // 2, (size - art.height) // 2))
    return icon


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    icon = square(int(sys.argv[2])) if len(sys.argv) == 3 else draw()
    # No timestamps or other chunks: the same art gives the same bytes.
    icon.save(sys.argv[1], "PNG", optimize=True)


if __name__ == "__main__":
    main()
