"""The game full screen under XWayland: a desktop session on Wayland
(weston, with its X server for X clients) at 1920x1080, the game started by
the start script as a player's desktop starts it, with both a Wayland and
an X display, so that the own SDL takes X11 first.  Read from what weston
shows (a screenshot of the X server weston draws its output on): the
field at the largest whole scale, 4, centred, its dim edge round it, only
black and white inside, nothing but black outside, and the trail growing.
A window weston placed as an ordinary one, under its panel, its right and
bottom edges off the screen, fails every one of these.

Usage: xwayland_screen.py START_SCRIPT"""
import io
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xvfb  # noqa: E402
from checks import check, done  # noqa: E402

from PIL import Image  # noqa: E402

SIZE = (1920, 1080)
FIELD = (320, 240)
SCALE = 4
LEFT, TOP = (SIZE[0] - FIELD[0] * SCALE) // 2, (SIZE[1] - FIELD[1] * SCALE) // 2
EDGE = (85, 85, 85)
BLACK, WHITE = (0, 0, 0), (255, 255, 255)
DIGITS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "digits.bmp")


def screenshot(display):
    png = subprocess.run(["import", "-display", display, "-window", "root", "png:-"], check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    return Image.open(io.BytesIO(png)).convert("RGB")


def white_in_field(shot):
    field = shot.crop((LEFT, TOP, LEFT + FIELD[0] * SCALE, TOP + FIELD[1] * SCALE))
    return dict((colour, n) for n, colour in field.getcolors(1 << 20) or [])


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    start_script = os.path.abspath(sys.argv[1])
    size = "%dx%d" % SIZE
    server, display = xvfb.start(size)
    work = tempfile.mkdtemp()
    weston = game = None
    try:
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        weston, session = xvfb.start_weston(display, size, runtime, xwayland=True)
        shutil.copy(DIGITS, work)
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", **session)
        for name in ("SDL_VIDEODRIVER", "SNARVEL_SDL", "LD_PRELOAD"):
            env.pop(name, None)
        game = subprocess.Popen([start_script], cwd=work, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        # The first picture: the field's edge where it belongs.
        deadline = time.monotonic() + 30
        shot = screenshot(display)
        while shot.getpixel((LEFT - 1, SIZE[1] // 2)) != EDGE and game.poll() is None \
                and time.monotonic() < deadline:
            time.sleep(0.2)
            shot = screenshot(display)
        # The field as it was first shown: a busy machine may let the head
        # run a whole lap into its own trail before the next look.
        first = white_in_field(shot).get(WHITE, 0)
        time.sleep(0.5)
        shot = screenshot(display)
        right, bottom = LEFT + FIELD[0] * SCALE, TOP + FIELD[1] * SCALE
        edges = {"left": (LEFT - 1, SIZE[1] // 2), "right": (right, SIZE[1] // 2),
                 "top": (SIZE[0] // 2, TOP - 1), "bottom": (SIZE[0] // 2, bottom)}
        check("under XWayland at %s: the field's dim edge at x %d and %d, y %d and %d, round a 4x field" % (
            size, LEFT - 1, right, TOP - 1, bottom),
            all(shot.getpixel(p) == EDGE for p in edges.values()),
            dict((side, shot.getpixel(p)) for side, p in edges.items()))
        outside = [(0, 0), (SIZE[0] - 1, 0), (0, SIZE[1] - 1), (SIZE[0] - 1, SIZE[1] - 1),
                   (LEFT - 2, SIZE[1] // 2), (right + 1, SIZE[1] // 2)]
        check("under XWayland: black from the field's edge to the screen's, in every corner",
              all(shot.getpixel(p) == BLACK for p in outside), [shot.getpixel(p) for p in outside])
        colours = white_in_field(shot)
        check("under XWayland: only black and white in the field", set(colours) <= {BLACK, WHITE}, colours)
        later = first
        deadline = time.monotonic() + 10
        while later <= first and time.monotonic() < deadline:
            time.sleep(0.2)
            later = white_in_field(screenshot(display)).get(WHITE, 0)
        check("under XWayland: the trail grows", later > first, "%d white pixels, then %d" % (first, later))
    finally:
        xvfb.end(server, game, weston)
        shutil.rmtree(work)
    done()


if __name__ == "__main__":
    main()
