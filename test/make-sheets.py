#!/usr/bin/python3
"""Makes digit sheets the way people make them, and what each one shows.

Usage: test/make-sheets.py DIGITS.bmp OUT_DIR

From the shipped sheet it draws a few pictures (black on white, coloured
cells, a full-colour one and one with alpha) and saves them as BMPs with
ImageMagick's `convert` in the settings people use, with Pillow in each of
its modes, and by hand in the indexed layouts image editors export (V4 and
V5 headers at 1, 4 and 8 bits).  Pillow then reads every file back: NAME.rgb
holds the 80x12 pixels of its ten cells as RGB, top row first, which is what
the game's score screen must show.  OUT_DIR/sheets.txt lists "NAME TOLERANCE",
the largest difference allowed in a channel (above 0 only for 16-bit files,
whose 5- and 6-bit channels the runtimes widen each their own way).
"""
import os
import struct
import subprocess
import sys

from PIL import Image

CELLS = (80, 12)


def sources(digits):
    """The pictures the sheets are saved from, by name."""
    ink = digits.convert("L").point(lambda v: 255 if v < 128 else 0)    # 255 where a digit is
    pictures = {}
    pictures["bw"] = digits.convert("RGB")
    coloured = Image.new("RGB", digits.size)
    photo = Image.new("RGB", digits.size)
    for y in range(digits.height):
        for x in range(digits.width):
            d = x // 8
            inked = ink.getpixel((x, y))
            coloured.putpixel((x, y), (20 * d, 40, 200 - 15 * d) if inked else (250 - 10 * d, 220 - 6 * y, 90 + 12 * d))
            photo.putpixel((x, y), (255 - 3 * x, 20 * y, 3 * x) if not inked else (10 * y, 255 - 2 * x, 60 + 7 * y))
    pictures["coloured"] = coloured
    pictures["photo"] = photo
    alpha = photo.convert("RGBA")
    alpha.putalpha(Image.eval(ink, lambda v: 255 if v else 128).point(lambda v: v))
    for y in range(alpha.height):   # a few fully transparent pixels too
        alpha.putpixel((y * 6 % 80, y), alpha.getpixel((y * 6 % 80, y))[:3] + (0,))
    pictures["alpha"] = alpha
    pictures["bw-1bit"] = digits.convert("1")
    pictures["bw-grey"] = digits.convert("L")
    pictures["bw-palette"] = digits.convert("P")
    big = Image.new("RGB", (100, 30), (0, 90, 0))
    big.paste(coloured, (0, 0))
    pictures["larger"] = big
    return pictures


# ImageMagick, as people run it: name -> (source picture, arguments, output prefix).
IMAGEMAGICK = {
    "im-default-bw-1bit": ("bw-1bit", [], ""),
    "im-default-bw-grey": ("bw-grey", [], ""),
    "im-default-bw-palette": ("bw-palette", [], ""),
    "im-default-photo": ("photo", [], ""),
    "im-bmp2-palette": ("bw-palette", [], "BMP2:"),
    "im-bmp2-photo": ("photo", [], "BMP2:"),
    "im-bmp3-palette": ("coloured", ["-type", "Palette"], "BMP3:"),
    "im-bmp3-photo": ("photo", [], "BMP3:"),
    "im-palette-few": ("bw", ["-type", "Palette"], ""),
    "im-palette-many": ("coloured", ["-type", "Palette"], ""),
    "im-palette-many-uncompressed": ("coloured", ["-type", "Palette", "-compress", "None"], ""),
    "im-palette-photo": ("photo", ["-type", "Palette"], ""),
    "im-monochrome": ("coloured", ["-monochrome"], ""),
    "im-colors-16": ("coloured", ["-colors", "16"], ""),
    "im-colors-16-uncompressed": ("photo", ["-colors", "16", "-compress", "None"], ""),
    "im-alpha": ("alpha", ["-alpha", "on"], ""),
    "im-truecolor": ("coloured", ["-type", "TrueColor"], ""),
    "im-rgb565": ("photo", ["-define", "bmp:subtype=RGB565"], ""),
    "im-grayscale": ("photo", ["-type", "Grayscale"], ""),
    "im-grayscale-bw": ("bw", ["-type", "Grayscale"], ""),
    "im-larger": ("larger", [], ""),
}

# Pillow's own BMP writer, in each mode it saves.
PILLOW = {
    "pillow-1": ("bw", "1"),
    "pillow-l": ("photo", "L"),
    "pillow-p": ("coloured", "P"),
    "pillow-rgb": ("photo", "RGB"),
    "pillow-rgba": ("alpha", "RGBA"),
}


def indexed(picture, bits, header):
    """An indexed BMP as image editors export it: a V4 (108-byte) or V5
    (124-byte) header, the palette after it, plain rows."""
    colours = 1 << bits
    quantised = picture.convert("RGB").quantize(colours)
    palette = quantised.getpalette()[:3 * colours]
    palette += [0] * (3 * colours - len(palette))
    width, height = quantised.size
    stride = (width * bits + 31) // 32 * 4
    rows = []
    for y in reversed(range(height)):
        row, acc, filled = bytearray(), 0, 0
        for x in range(width):
            acc = acc << bits | quantised.getpixel((x, y))
            filled += bits
            if filled == 8:
                row.append(acc)
                acc, filled = 0, 0
        if filled:
            row.append(acc << (8 - filled))
        rows.append(bytes(row) + b"\0" * (stride - len(row)))
    pixels = b"".join(rows)
    table = b"".join(bytes((palette[3 * i + 2], palette[3 * i + 1], palette[3 * i], 0)) for i in range(colours))
    info = struct.pack("<IiiHHIIiiII", header, width, height, 1, bits, 0, len(pixels), 2835, 2835, colours, colours)
    # Masks, the colour space ("sRGB") and its end points; V5 adds intent and profile.
    info += struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000) + b"BGRs"
    info += b"\0" * (header - len(info))
    offset = 14 + header + len(table)
    return struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset) + info + table + pixels


def cells_as_pillow_reads_them(path):
    with Image.open(path) as im:
        im.load()
        rgb = im.convert("RGBA") if im.mode in ("RGBA", "RGBX") else im.convert("RGB")
        return bytes(v for y in range(CELLS[1]) for x in range(CELLS[0]) for v in rgb.getpixel((x, y))[:3])


def bits_per_pixel(path):
    with open(path, "rb") as f:
        head = f.read(30)
    return struct.unpack_from("<H", head, 24 if struct.unpack_from("<I", head, 14)[0] == 12 else 28)[0]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    with Image.open(sys.argv[1]) as digits:
        pictures = sources(digits.convert("RGB"))
    for name, picture in pictures.items():
        picture.save(os.path.join(out, "source-" + name + ".png"))

    made = []
    for name, (source, args, prefix) in IMAGEMAGICK.items():
        path = os.path.join(out, name + ".bmp")
        subprocess.run(["convert", os.path.join(out, "source-" + source + ".png")] + args + [prefix + path],
                       check=True)
        made.append(name)
    for name, (source, mode) in PILLOW.items():
        picture = pictures[source]
        picture = picture.convert(mode) if mode != "P" else picture.convert("RGB").quantize(200)
        picture.save(os.path.join(out, name + ".bmp"))
        made.append(name)
    for header in (108, 124):
        for bits in (1, 4, 8):
            name = "editor-v%d-%dbit" % (4 if header == 108 else 5, bits)
            with open(os.path.join(out, name + ".bmp"), "wb") as f:
                f.write(indexed(pictures["coloured"], bits, header))
            made.append(name)

    with open(os.path.join(out, "sheets.txt"), "w") as listing:
        for name in made:
            path = os.path.join(out, name + ".bmp")
            with open(os.path.join(out, name + ".rgb"), "wb") as f:
                f.write(cells_as_pillow_reads_them(path))
            listing.write("%s %d\n" % (name, 7 if bits_per_pixel(path) == 16 else 0))


if __name__ == "__main__":
    main()
