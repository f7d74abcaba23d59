#!/usr/bin/env python3
"""Convert binary PPM screenshots (P6) to PNG, each pixel enlarged SCALE times.
Usage: tools/ppm-to-png.py SCALE FILE.ppm... (writes FILE.png beside each)"""
import struct
import sys
import zlib


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    assert fields[0] == b"P6" and fields[3] == b"255", "not an 8-bit P6 file"
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:pos + 1 + width * height * 3]


def png(width, height, rgb, scale):
    rows = []
    for y in range(height):
        line = rgb[y * width * 3:(y + 1) * width * 3]
        wide = b"".join(line[x * 3:x * 3 + 3] * scale for x in range(width))
        rows.extend([b"\0" + wide] * scale)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width * scale, height * scale, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    scale = int(sys.argv[1])
    for path in sys.argv[2:]:
        with open(path[:-4] + ".png", "wb") as f:
            f.write(png(*read_ppm(path), scale))
