"""The game's field as the tests read it, wherever it is shown: where the
target's hourglass lies, and the number a score screen shows.  Each test
reads its own pixels (a framebuffer's RGB565, a canvas's 'w' and 'b') and
hands them in as functions."""

W, H = 320, 240
MARKER = ["#####", ".###.", "..#..", ".###.", "#####"]


def marker_pixels(cx, cy):
    """The hourglass's 17 pixels, (x, y) each, centred on (cx, cy)."""
    return {(cx - 2 + col, cy - 2 + row) for row in range(5) for col in range(5) if MARKER[row][col] == "#"}


def marker_box(cx, cy):
    """Each pixel of the marker's 5x5 box, (x, y, whether the hourglass
    covers it)."""
    return [(cx - 2 + col, cy - 2 + row, MARKER[row][col] == "#") for row in range(5) for col in range(5)]


def read_score(cell_shows, clear_beside):
    """The number a score screen shows, or None where it shows none: the
    game centres its digits, 8 x 12 cells side by side, on the screen.
    `cell_shows(digit, x, y)` says whether the cell at (x, y) is that
    digit's glyph; `clear_beside(x, y, length)` whether the screen is its
    white background around a number of `length` cells from (x, y)."""
    for length in range(1, 11):
        left, top = W // 2 - 4 * length, H // 2 - 6
        digits = ""
        for i in range(length):
            matches = [d for d in range(10) if cell_shows(d, left + 8 * i, top)]
            if not matches:
                break
            digits += str(matches[0])
        else:
            if clear_beside(left, top, length):
                return int(digits)
    return None
