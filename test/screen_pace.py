#!/usr/bin/python3
"""The game as the start script runs it keeps its pace on any size of
screen: on a 3840x2160 X screen it takes as many steps a second as on a
320x240 one, within 1%, with no window manager and with openbox.

Usage: test/screen_pace.py START_SCRIPT SCRIPTED_PAD_LIBRARY

Each screen is a virtual X server (Xvfb) of that size.  The scripted pad
(test/scripted_pad.cpp), preloaded into the game, steers a long safe
zig-zag and notes when every one-pixel update returns; the pace is counted
from those, past the first second.  Both sizes play at once, so that what
else the machine does slows both alike, and each pace is the mean of a few
such rounds: a run's pace varies by about half a percent, with the X
server's own hold-ups, whatever the size.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import xvfb

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PLAY_SECONDS = 5
ROUNDS = 3
SIZES = ("320x240", "3840x2160")

passed = failed = 0


def check(name, ok, detail=""):
    global passed, failed
    passed, failed = passed + bool(ok), failed + (not ok)
    print(("ok: " if ok else "FAILED: ") + name + ("" if ok or not detail else " (%s)" % detail), flush=True)


class Screen:
    """A virtual X server of `size`, with openbox on it or not, and the
    game started on it through the start script, the pad preloaded."""

    def __init__(self, start, pad, size, window_manager):
        self.xvfb, display = xvfb.start(size)
        self.wm = None
        self.work = tempfile.mkdtemp()
        env = dict(os.environ, DISPLAY=display)
        env.pop("SDL_VIDEODRIVER", None)
        if window_manager:
            self.wm = xvfb.start_window_manager(display)
        env.update(SDL_AUDIODRIVER="dummy", LD_PRELOAD=pad, SCRIPTED_PAD="play",
                   PAD_TRACE=os.path.join(self.work, "trace"))
        self.game = None
        self.env = env
        self.start = start

    def play(self):
        self.stderr = open(os.path.join(self.work, "stderr"), "w+")
        self.game = subprocess.Popen([self.start], env=self.env, stdout=subprocess.DEVNULL, stderr=self.stderr)

    def pace(self):
        """Ends the game; its steps a second, past its first second."""
        self.game.send_signal(signal.SIGTERM)
        self.game.wait(timeout=10)
        try:
            with open(os.path.join(self.work, "trace")) as f:
                stamps = [int(line) for line in f]
        except OSError:
            stamps = []
        steady = [t for t in stamps if t - stamps[0] > 1e9]
        if len(steady) < 100:
            self.stderr.seek(0)
            print("   a game did not play: %d steps; it said: %s" % (len(stamps), self.stderr.read().strip()))
            return 0.0
        return (len(steady) - 1) / ((steady[-1] - steady[0]) / 1e9)

    def close(self):
        if self.game is not None and self.game.poll() is None:
            self.game.kill()
            self.game.wait()
        if self.wm:
            self.wm.terminate()
            self.wm.wait()
        xvfb.stop(self.xvfb)
        shutil.rmtree(self.work)


def paces(start, pad, window_manager):
    """Each size's pace, both played at once, so that the machine is the
    same for both: the mean of a few rounds."""
    total = {size: 0.0 for size in SIZES}
    for _ in range(ROUNDS):
        screens = []
        try:
            for size in SIZES:
                screens.append(Screen(start, pad, size, window_manager))
            for screen in screens:
                screen.play()
            time.sleep(1 + PLAY_SECONDS)
            for size, screen in zip(SIZES, screens):
                total[size] += screen.pace() / ROUNDS
        finally:
            for screen in screens:
                screen.close()
    return total


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    start, pad = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    for window_manager in (False, True):
        where = "with openbox" if window_manager else "with no window manager"
        got = paces(start, pad, window_manager)
        small, large = got[SIZES[0]], got[SIZES[1]]
        print("   %s: %.2f steps a second at %s, %.2f at %s" % (where, small, SIZES[0], large, SIZES[1]))
        check("%s, the game plays at its pace (%.2f steps a second)" % (where, small), 60 < small < 70)
        check("%s, at %s it keeps it, within 1%% (%+.2f%%)" % (where, SIZES[1], 100 * (large / small - 1)),
              small > 0 and large >= 0.99 * small)
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
