#!/usr/bin/python3
"""Convert binary PPM screenshots (P6) to PNG, each pixel enlarged SCALE times.
Usage: tools/ppm-to-png.py SCALE FILE.ppm... (writes FILE.png beside each)"""
import os
import sys

from PIL import Image


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    scale = int(sys.argv[1])
    for path in sys.argv[2:]:
        with Image.open(path) as shot:
            # Nearest neighbour keeps one-pixel lines sharp.
            big = shot.resize((shot.width * scale, shot.height * scale), Image.NEAREST)
            big.save(os.path.splitext(path)[0] + ".png", "PNG")


if __name__ == "__main__":
    main()
