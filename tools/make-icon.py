#!/usr/bin/python3
"""Draws Snarvel's icon, at any size, from the one drawing below.

Usage: tools/make-icon.py OUT.png SIZE     a SIZE x SIZE PNG
       tools/make-icon.py OUT.svg          the scalable icon

The drawing is the game's own look on a 16x16 grid: a black field framed in
grey, a white trail that comes in from the left edge and turns twice, and
the 5x5 hourglass target it heads for.  Each cell becomes a square of whole
pixels, so the icon stays sharp and reads at 16 pixels; at sizes that are
not a multiple of 16 the frame fills the icon and the drawing inside it is
centred at the largest whole scale.  The desktop icons, the handheld's menu
icon (32x32) and the SVG all come from here.
"""
import sys

from PIL import Image

# '#' trail and target, '.' field, 'g' frame, ' ' transparent corner.
DRAWING = """
 gggggggggggggg 
g..............g
g..............g
g........#####.g
g.........###..g
g....###...#...g
g....#....###..g
g....#...#####.g
g....#.........g
g....#.........g
g....#.........g
g....#.........g
g#####.........g
g..............g
g..............g
 gggggggggggggg 
"""
GRID = 16
COLOURS = {"#": (255, 255, 255, 255), ".": (0, 0, 0, 255), "g": (110, 110, 110, 255), " ": (0, 0, 0, 0)}


def cells():
    rows = DRAWING.strip("\n").split("\n")
    assert len(rows) == GRID and all(len(r) == GRID for r in rows)
    return rows


def png(size):
    scale = max(1, size // GRID)
    rows = cells()
    icon = Image.new("RGBA", (size, size), COLOURS[" "])
    # The frame and field fill the whole icon; the cut corners keep their
    # size in cells.
    for y in range(size):
        for x in range(size):
            edge_x = x < scale or x >= size - scale
            edge_y = y < scale or y >= size - scale
            if edge_x and edge_y:
                continue
            icon.putpixel((x, y), COLOURS["g" if edge_x or edge_y else "."])
    # The drawing inside the frame, at a whole scale, centred.
    inner = (GRID - 2) * scale
    left = (size - inner) // 2
    for row in range(1, GRID - 1):
        for col in range(1, GRID - 1):
            if rows[row][col] != "#":
                continue
            for dy in range(scale):
                for dx in range(scale):
                    icon.putpixel((left + (col - 1) * scale + dx, left + (row - 1) * scale + dy), COLOURS["#"])
    return icon


def svg():
    rows = cells()
    rects = []
    for y, row in enumerate(rows):
        x = 0
        while x < GRID:
            mark = row[x]
            end = x
            while end < GRID and row[end] == mark:
                end += 1
            if mark != " ":
                r, g, b, _ = COLOURS[mark]
                rects.append('  <rect x="%d" y="%d" width="%d" height="1" fill="#%02x%02x%02x"/>' % (x, y, end - x, r, g, b))
            x = end
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16" width="16" height="16" '
            'shape-rendering="crispEdges">\n  <title>Snarvel</title>\n' + "\n".join(rects) + "\n</svg>\n")


def main():
    if len(sys.argv) == 2 and sys.argv[1].endswith(".svg"):
        with open(sys.argv[1], "w") as f:
            f.write(svg())
    elif len(sys.argv) == 3 and sys.argv[1].endswith(".png"):
        # No timestamps or other chunks: the same drawing gives the same bytes.
        png(int(sys.argv[2])).save(sys.argv[1], "PNG", optimize=True)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
