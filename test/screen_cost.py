#!/usr/bin/python3
"""What a step of the desktop game costs does not grow with the screen, on
the game's own SDL 1.2 over SDL 2: on X11 (with no window manager and with
openbox) at 3840x2160 as at 320x240, and on Wayland (weston) at 3840x2160
as at 1280x960.

Usage: test/screen_cost.py FRAME_COUNT OWN_SDL_DIR

FRAME_COUNT is bench/frame_count, which runs the game's own play frames on
a clock of its own, in rows of 300 frames along the field, a target drawn
before each row.  Nothing here reads a clock, so what else the machine does
changes nothing that is checked (how many steps a second that makes is the
benchmark's to say: bench/run.py --only screens).  Two things make a step's
time, and each is counted:

- what the game's process does: the instructions of a play frame, counted
  by callgrind a row at a time.  A row's count is the same from run to run,
  but for the one that meets the window's first uncovering and draws it
  all; the median row is the frame's cost.  At the larger screen it stays
  within CPU_MARGIN of its cost at the smaller (measured: 1.07 on X11,
  1.03 on Wayland).  Drawing the whole window for an update takes minutes
  under callgrind, and fails it too;
- on X11, what the X server draws: its DAMAGE extension reports every
  rectangle drawn on the screen.  Each step sends its own pixel alone, a
  square as large as the whole-number scale makes it; nothing larger than
  the marker's 5x5 box is sent but the window's first pictures.  (Weston
  sends X its whole output at each repaint, whatever a client changed:
  there is nothing of the kind to count on Wayland.)
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

import xvfb

FIELD_W, FIELD_H = 320, 240
FRAMES, ROW = 3000, 300
# Under callgrind, three rows: the median is one the first uncovering
# missed.  A frame that drew the whole screen would take minutes there.
COUNTED_FRAMES, CALLGRIND_SECONDS = 900, 120
SIZES = ("320x240", "3840x2160")
# Weston's own panel takes the top of a screen as small as 320x240.
WAYLAND_SIZES = ("1280x960", "3840x2160")
CPU_MARGIN = 1.25
# The window's first picture, the X server's clearing of it as it is
# mapped, and an uncovering or two that redraws it (measured: 5).
MAX_WHOLE_PICTURES = 8

passed = failed = 0


def check(name, ok, detail=""):
    global passed, failed
    passed, failed = passed + bool(ok), failed + (not ok)
    print(("ok: " if ok else "FAILED: ") + name + ("" if ok or not detail else " (%s)" % detail), flush=True)
    return ok


def scale_of(size):
    w, h = (int(n) for n in size.split("x"))
    return max(1, min(w // FIELD_W, h // FIELD_H))


def run(frame_count, env, work, callgrind=False):
    """frame_count's play frames; under callgrind, the instructions of each
    row, else only its exit status."""
    command = [frame_count, "play", str(COUNTED_FRAMES if callgrind else FRAMES)]
    out = os.path.join(work, "callgrind")
    if callgrind:
        command = ["valgrind", "--tool=callgrind", "--toggle-collect=measure_play", "--dump-after=measure_play",
                   "--callgrind-out-file=" + out] + command
    try:
        result = subprocess.run(command, env=env, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                text=True, timeout=CALLGRIND_SECONDS)
    except subprocess.TimeoutExpired:
        print("   frame_count did not finish %d frames in %d s" % (COUNTED_FRAMES, CALLGRIND_SECONDS))
        return None
    if result.returncode != 0:
        print("   frame_count failed: " + result.stderr.strip()[-500:])
        return None
    if not callgrind:
        return []
    rows = []
    for name in glob.glob(out + ".*"):
        with open(name) as f:
            for line in f:
                if line.startswith(("summary:", "totals:")):
                    rows.append(int(line.split()[1]) / ROW)
                    break
    return sorted(rows)


# Where the game is shown: X11 with no window manager, X11 with openbox,
# and Wayland (weston, in a window filling an Xvfb of the size).
SETUPS = ("with no window manager", "with openbox", "on Wayland")


def measure(frame_count, own_sdl, size, setup):
    """The damage rectangles of one run (on X11), and the median row's
    instructions a frame of another."""
    server, display = xvfb.start(size)
    wm = weston = None
    work = tempfile.mkdtemp()
    try:
        env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
                   LD_LIBRARY_PATH=own_sdl)
        if setup == "with openbox":
            wm = xvfb.start_window_manager(display)
        rects = []
        if setup == "on Wayland":
            runtime = os.path.join(work, "runtime")
            os.mkdir(runtime, 0o700)
            weston, wayland = xvfb.start_weston(display, size, runtime)
            env.update(wayland)
            del env["DISPLAY"]
            ran = run(frame_count, env, work)
        else:
            damage = xvfb.Damage(display)
            try:
                ran = run(frame_count, env, work)
                damage.collect()
                rects = damage.rects
            finally:
                damage.close()
        rows = run(frame_count, env, work, callgrind=True)
        return rects if ran is not None else None, rows[len(rows) // 2] if rows else None
    finally:
        for proc in (wm, weston):
            if proc:
                proc.terminate()
                proc.wait()
        xvfb.stop(server)
        shutil.rmtree(work)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    frame_count, own_sdl = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    for where in SETUPS:
        sizes = WAYLAND_SIZES if where == "on Wayland" else SIZES
        cost = {}
        for size in sizes:
            s = scale_of(size)
            rects, cost[size] = measure(frame_count, own_sdl, size, where)
            if not check("%s, %s: the game's play frames ran" % (where, size), rects is not None):
                continue
            print("   %s, %s: %s instructions a frame" % (
                where, size, "%.0f" % cost[size] if cost[size] else "no count of"))
            if where == "on Wayland":
                continue
            steps = sum(1 for r in rects if r == (s, s))
            larger = [r for r in rects if r[0] * r[1] > 25 * s * s]
            print("   %s, %s: %d rectangles drawn, %d of %dx%d, %d larger than the marker's box" % (
                where, size, len(rects), steps, s, s, len(larger)))
            check("%s, %s: every step sends its own pixel, %dx%d screen pixels at this scale" % (where, size, s, s),
                  steps >= FRAMES, "%d of %d steps" % (steps, FRAMES))
            check("%s, %s: and nothing larger than the marker's box is sent but the window's whole picture, "
                  "at most %d times" % (where, size, MAX_WHOLE_PICTURES),
                  len(larger) <= MAX_WHOLE_PICTURES, larger[:8])
        small, large = cost.get(sizes[0]), cost.get(sizes[1])
        check("%s: a play frame at %s costs at most %.2fx its cost at %s (%s)" % (
            where, sizes[1], CPU_MARGIN, sizes[0], "%.3fx" % (large / small) if small and large else "not counted"),
            small and large and large <= CPU_MARGIN * small)
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
