#!/usr/bin/python3
"""Writes the seed corpus of digit sheets for the sheet fuzzer.

Usage: fuzz/make-corpus.py DIR

Every file is built here from a description, so the corpus can be read and
changed as code: valid sheets in each depth SDL 1.2 reads, and the broken
and hostile ones a player's replacement could be.
"""
import os
import struct
import sys

W, H = 80, 12


def colour(x, y):
    """A sheet-like picture: each digit cell its own colour, a dark stroke."""
    d = x // 8
    if (x % 8) == (y % 8):
        return (0, 0, 0)
    return ((40 + d * 20) % 256, (255 - d * 20) % 256, (d * 57) % 256)


def grey_index(x, y, levels):
    r, g, b = colour(x, y)
    return (r + g + b) * (levels - 1) // (3 * 255)


def row_bytes(width, bpp, pixels):
    """Packs one row of pixel values, padded to four bytes."""
    if bpp >= 8:
        size = bpp // 8
        data = b"".join(v.to_bytes(size, "little") for v in pixels)
    else:
        per_byte = 8 // bpp
        data = bytearray()
        for i in range(0, width, per_byte):
            byte = 0
            for j, v in enumerate(pixels[i:i + per_byte]):
                byte |= v << (8 - bpp * (j + 1))
            data.append(byte)
        data = bytes(data)
    return data + b"\0" * (-len(data) % 4)


def bmp(width=W, height=H, bpp=24, header=40, compression=0, colours=None,
        masks=None, pixels=None, claimed_colours=None, top_down=False):
    """A whole BMP file.  `pixels` replaces the packed pixel data when given."""
    palette = b""
    n = colours if colours is not None else 1 << bpp    # palette entries
    if bpp <= 8:
        entry = 3 if header == 12 else 4
        for i in range(n):
            v = i * 255 // max(n - 1, 1)
            palette += bytes((v, v, v, 0)[:entry])
    if pixels is None:
        rows = []
        for y in range(abs(height)):
            values = []
            for x in range(width):
                r, g, b = colour(x, y)
                if bpp <= 8:
                    values.append(grey_index(x, y, n))
                elif bpp == 16:
                    if masks:   # 5-6-5
                        values.append((r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
                    else:       # 5-5-5
                        values.append((r >> 3) << 10 | (g >> 3) << 5 | b >> 3)
                else:
                    values.append(r << 16 | g << 8 | b)
            rows.append(row_bytes(width, bpp, values))
        if not top_down:
            rows.reverse()
        pixels = b"".join(rows)
    extra = b""
    if masks:
        extra = struct.pack("<III", *masks)
    if header == 12:
        info = struct.pack("<IHHHH", 12, width, abs(height), 1, bpp)
    else:
        info = struct.pack("<IiiHHIIiiII", header, width, -height if top_down else height,
                           1, bpp, compression, len(pixels), 2835, 2835,
                           claimed_colours if claimed_colours is not None else (colours or 0), 0)
        if header > 40:
            fields = b""
            if masks and header >= 52:
                fields = struct.pack("<III", *masks)
                extra = b""
            info += (fields + b"\0" * header)[:header - 40]
    offset = 14 + len(info) + len(extra) + len(palette)
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return head + info + extra + palette + pixels


def rle8():
    """Run-length encoded 8-bit rows: each row one run per cell, then end of line."""
    data = bytearray()
    for y in range(H):
        for d in range(10):
            data += bytes((8, d * 25))
        data += b"\0\0"
    data += b"\0\1"
    return bmp(bpp=8, compression=1, pixels=bytes(data))


def rle4():
    data = bytearray()
    for y in range(H):
        for d in range(10):
            data += bytes((8, (d % 16) << 4 | (d % 16)))
        data += b"\0\0"
    data += b"\0\1"
    return bmp(bpp=4, compression=2, pixels=bytes(data))


def seeds():
    good = bmp()
    yield "valid-1bpp", bmp(bpp=1)
    yield "valid-4bpp", bmp(bpp=4)
    yield "valid-8bpp-palettised", bmp(bpp=8)
    yield "valid-8bpp-16-colours", bmp(bpp=8, colours=16)
    yield "valid-16bpp-555", bmp(bpp=16)
    yield "valid-16bpp-565-bitfields", bmp(bpp=16, compression=3, masks=(0xF800, 0x07E0, 0x001F))
    yield "valid-24bpp", good
    yield "valid-32bpp", bmp(bpp=32)
    yield "valid-32bpp-bitfields", bmp(bpp=32, compression=3, masks=(0xFF0000, 0x00FF00, 0x0000FF))
    # Red where the screen has it, blue in the top byte: classic SDL took it for another order.
    yield "valid-32bpp-bitfields-blue-on-top", bmp(bpp=32, compression=3, masks=(0xFF0000, 0x00FF00, 0xFF000000))
    yield "valid-16bpp-444-bitfields", bmp(bpp=16, compression=3, masks=(0x000F, 0x00F0, 0x0F00))
    yield "valid-v4-header", bmp(header=108, bpp=32, compression=3, masks=(0xFF0000, 0x00FF00, 0x0000FF))
    yield "valid-v5-header", bmp(header=124)
    yield "valid-os2-header", bmp(header=12)
    yield "valid-os2-header-8bpp", bmp(header=12, bpp=8)
    yield "valid-top-down", bmp(top_down=True)
    yield "valid-wider-sheet", bmp(width=200, height=40)
    yield "rle8", rle8()
    yield "rle4", rle4()
    yield "empty", b""
    yield "just-bm", b"BM"
    yield "header-cut-at-30", good[:30]
    yield "header-cut-at-54", good[:54]
    yield "pixels-cut-short", good[:len(good) // 2]
    yield "palette-cut-short", bmp(bpp=8)[:14 + 40 + 100]
    yield "zero-size", bmp(width=0, height=0, pixels=b"")
    yield "one-by-one", bmp(width=1, height=1)
    yield "smaller-than-ten-digits", bmp(width=40, height=12)
    yield "too-short-for-the-digits", bmp(width=80, height=8)
    yield "palette-claims-too-many", bmp(bpp=8, colours=256, claimed_colours=1000)
    yield "palette-claims-more-than-it-holds", bmp(bpp=8, colours=16, claimed_colours=256)[:14 + 40 + 64 + 32]
    yield "bitfields-on-24bpp", bmp(compression=3, masks=(0xFF0000, 0xFF00, 0xFF))
    yield "bad-depth", bmp(bpp=7, pixels=b"\0" * 1024)
    yield "pixel-offset-past-end", good[:10] + struct.pack("<I", 0xFFFFFFF0) + good[14:]
    yield "enormous-65535x65535x32", bmp(width=65535, height=65535, bpp=32, pixels=b"\0" * 64)
    yield "enormous-30000x30000x24", bmp(width=30000, height=30000, pixels=b"\0" * 64)
    yield "most-negative-height", bmp(height=-0x7FFFFFFF - 1, pixels=b"\0" * 64)
    yield "unknown-header-size", good[:14] + struct.pack("<I", 41) + good[18:]
    # A palette file whose header claims nearly 4 GB: the header and the
    # palette's end, added in 32 bits, wrap round to a small number.
    palette_file = bmp(bpp=8)
    yield "header-size-wraps", palette_file[:14] + struct.pack("<I", 0xFFFFFFF0) + palette_file[18:]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(sys.argv[1], name + ".bmp"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
