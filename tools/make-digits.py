#!/usr/bin/env python3
"""Write data/digits.bmp, the score screen's digit sheet, from the drawing below.

Ten 8x12 cells side by side, digit d at x = 8d: '#' is ink, '.' is paper.
The result is an uncompressed 24-bit BMP of 80x12, as the game reads it.
Usage: tools/make-digits.py [OUTPUT]   (default data/digits.bmp)
"""
import struct
import sys

INK = (0, 0, 0)
PAPER = (255, 255, 255)

GLYPHS = """
........ ........ ........ ........ ........ ........ ........ ........ ........ ........
..####.. ...##... ..####.. ..####.. ....##.. .######. ...###.. .######. ..####.. ..####..
.##..##. ..###... .##..##. .##..##. ...###.. .##..... ..##.... .....##. .##..##. .##..##.
.##..##. .####... .....##. .....##. ..####.. .##..... .##..... .....##. .##..##. .##..##.
.##.###. ...##... .....##. .....##. .##.##.. .#####.. .#####.. ....##.. .##..##. .##..##.
.######. ...##... ....##.. ...###.. .##.##.. .....##. .##..##. ....##.. ..####.. ..#####.
.###.##. ...##... ...##... .....##. .######. .....##. .##..##. ...##... .##..##. .....##.
.##..##. ...##... ..##.... .....##. ....##.. .....##. .##..##. ...##... .##..##. .....##.
.##..##. ...##... .##..... .##..##. ....##.. .##..##. .##..##. ...##... .##..##. ....##..
..####.. .######. .######. ..####.. ....##.. ..####.. ..####.. ...##... ..####.. ..###...
........ ........ ........ ........ ........ ........ ........ ........ ........ ........
........ ........ ........ ........ ........ ........ ........ ........ ........ ........
"""


def rows():
    lines = [line.replace(" ", "") for line in GLYPHS.strip("\n").splitlines()]
    assert len(lines) == 12 and all(len(line) == 80 for line in lines)
    return lines


def bmp(lines):
    width, height = len(lines[0]), len(lines)
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for line in reversed(lines):  # BMP rows run bottom-up
        for ch in line:
            r, g, b = INK if ch == "#" else PAPER
            pixels += bytes((b, g, r))
        pixels += bytes(stride - width * 3)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "data/digits.bmp"
    with open(out, "wb") as f:
        f.write(bmp(rows()))
