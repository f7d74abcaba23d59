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
- on Wayland, with no driver named (the own SDL finds Wayland itself), what
  the game asks of the compositor, from the protocol as
  libwayland logs it (WAYLAND_DEBUG=client): the window's buffer is the
  screen's size in XRGB8888, four bytes a pixel a row, and each step
  attaches it, damages its own pixel alone at the scale, and commits,
  once; nothing larger than the marker's box is damaged but the window's
  first pictures.

A play frame on Wayland costs at most WAYLAND_MARGIN times one on X11 at
320x240 (measured: 1.24): setting the buffer up again every frame would
cost many times that, at any size.
"""
import re
import glob
import os
import shutil
import subprocess
import sys
import tempfile

import xvfb
from checks import check, done

FIELD_W, FIELD_H = 320, 240
FRAMES, ROW = 3000, 300
# Under callgrind, three rows: the median is one the first uncovering
# missed.  A frame that drew the whole screen would take minutes there.
COUNTED_FRAMES, CALLGRIND_SECONDS = 900, 120
SIZES = ("320x240", "3840x2160")
# Weston's own panel takes the top of a screen as small as 320x240.
WAYLAND_SIZES = ("1280x960", "3840x2160")
CPU_MARGIN = 1.25
WAYLAND_MARGIN = 2
# The window's first picture, the X server's clearing of it as it is
# mapped, and an uncovering or two that redraws it (measured: 5).
MAX_WHOLE_PICTURES = 8

def scale_of(size):
    w, h = (int(n) for n in size.split("x"))
    return max(1, min(w // FIELD_W, h // FIELD_H))


def run(frame_count, env, work, callgrind=False, log=None):
    """frame_count's play frames; under callgrind, the instructions of each
    row, else only its exit status.  `log` keeps what it wrote on stderr."""
    command = [frame_count, "play", str(COUNTED_FRAMES if callgrind else FRAMES)]
    out = os.path.join(work, "callgrind")
    if callgrind:
        command = ["valgrind", "--tool=callgrind", "--toggle-collect=measure_play", "--dump-after=measure_play",
                   "--callgrind-out-file=" + out] + command
    try:
        with open(log or os.devnull, "w") as kept:
            result = subprocess.run(command, env=env, cwd=work, stdout=subprocess.DEVNULL,
                                    stderr=kept if log else subprocess.PIPE, text=True, timeout=CALLGRIND_SECONDS)
    except subprocess.TimeoutExpired:
        print("   frame_count did not finish %d frames in %d s" % (COUNTED_FRAMES, CALLGRIND_SECONDS))
        return None
    if result.returncode != 0:
        print("   frame_count failed: " + (open(log).read() if log else result.stderr).strip()[-500:])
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


class Protocol:
    """What a client asked of a Wayland compositor, read from libwayland's
    log of it: the buffers made from shared memory, and each surface's
    attaches, damages and commits in their order."""
    REQUEST = re.compile(r"-> (\w+)@(\d+)\.(\w+)\((.*)\)$")

    def __init__(self, log):
        self.buffers = {}       # wl_buffer id: (width, height, stride, format)
        self.requests = []      # (surface id, request, arguments)
        with open(log, errors="replace") as f:
            for line in f:
                m = self.REQUEST.search(line.strip())
                if not m:
                    continue
                interface, _, request, arguments = m.groups()
                args = [a.strip() for a in arguments.split(",")]
                if interface == "wl_shm_pool" and request == "create_buffer":
                    buffer = re.search(r"wl_buffer@(\d+)", args[0]).group(1)
                    self.buffers[buffer] = tuple(int(a) for a in args[2:6])
                elif interface == "wl_surface" and request in ("attach", "damage", "damage_buffer", "commit"):
                    self.requests.append((m.group(2), request, args))

    def window(self, size):
        """The surface and buffer the field is shown through: the buffer as
        large as the screen, and the surface it is attached to."""
        w, h = (int(n) for n in size.split("x"))
        for buffer, (bw, bh, _, _) in self.buffers.items():
            if (bw, bh) == (w, h):
                for surface, request, args in self.requests:
                    if request == "attach" and args[0] == "wl_buffer@" + buffer:
                        return surface, buffer
        return None, None

    def updates(self, surface, buffer):
        """The game's updates of the surface, each from its attach of the
        buffer to its commit; and what SDL 2 damaged of the surface itself
        (it commits its own requests too, and some of them fall into the
        game's next commit)."""
        done, current, theirs = [], None, []
        for s, request, args in self.requests:
            if s != surface:
                continue
            if request == "attach" and args[0] == "wl_buffer@" + buffer:
                current = []
            if current is None:
                if request.startswith("damage"):
                    theirs.append(tuple(int(a) for a in args))
                continue
            current.append((request, args))
            if request == "commit":
                done.append(current)
                current = None
        return done, theirs


def wayland_checks(protocol, size, scale):
    surface, buffer = protocol.window(size)
    w, h = (int(n) for n in size.split("x"))
    if not check("on Wayland, %s: the field's buffer is the screen's size, attached to the window" % size,
                 buffer is not None, "buffers: %s" % sorted(set(protocol.buffers.values()))[:5]):
        return
    _, _, stride, form = protocol.buffers[buffer]
    check("on Wayland, %s: ... in XRGB8888, four bytes a pixel a row" % size, (stride, form) == (4 * w, 1),
          "stride %d, format %d" % (stride, form))
    updates, theirs = protocol.updates(surface, buffer)
    shapes = set(tuple(r for r, _ in u) for u in updates)
    damages = [tuple(int(a) for a in args) for u in updates for r, args in u if r.startswith("damage")]
    steps = sum(1 for d in damages if d[2:] == (scale, scale))
    larger = sum(1 for d in damages if d[2] * d[3] > 25 * scale * scale)
    print("   on Wayland, %s: %d updates, %d of a %dx%d pixel, %d larger than the marker's box; "
          "SDL 2 damaged the window itself %d times" % (size, len(updates), steps, scale, scale, larger, len(theirs)))
    check("on Wayland, %s: every update attaches the buffer, damages one rectangle and commits, once" % size,
          shapes <= {("attach", "damage_buffer", "commit"), ("attach", "damage", "commit")}, sorted(shapes)[:4])
    check("on Wayland, %s: every step damages its own pixel, %dx%d at this scale" % (size, scale, scale),
          steps >= FRAMES, "%d of %d steps" % (steps, FRAMES))
    check("on Wayland, %s: and nothing larger than the marker's box but the window's whole picture, "
          "at most %d times" % (size, MAX_WHOLE_PICTURES), larger <= MAX_WHOLE_PICTURES, str(larger))


def measure(frame_count, own_sdl, size, setup):
    """The damage rectangles of one run (on X11) or what it asked of the
    compositor (on Wayland), and the median row's instructions a frame of
    another."""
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
            # No driver named: with no X, the own SDL must find Wayland itself.
            del env["SDL_VIDEODRIVER"]
            log = os.path.join(work, "protocol")
            ran = run(frame_count, dict(env, WAYLAND_DEBUG="client"), work, log=log)
            rects = Protocol(log) if ran is not None else None
            env.pop("WAYLAND_DEBUG", None)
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
    x11_small = None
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
                wayland_checks(rects, size, s)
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
        if where == SETUPS[0]:
            x11_small = small
        elif where == "on Wayland":
            check("on Wayland: a play frame costs at most %.2fx one on X11 at %s (%s)" % (
                WAYLAND_MARGIN, SIZES[0], "%.3fx" % (small / x11_small) if small and x11_small else "not counted"),
                small and x11_small and small <= WAYLAND_MARGIN * x11_small)
    done()


if __name__ == "__main__":
    main()
