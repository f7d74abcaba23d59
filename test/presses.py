"""No press lost: the game, started by the start script on its own SDL,
takes every tap of a key as a press, on X11 and on native Wayland (weston).

A tap here is a key sent down and at once up again through XTest, as short
as a press can be: on Wayland, where weston passes the keys of its window
on the X server to the game, the two nearly always reach the game in one
batch.  The game decides from what is held as it takes a key-down; a
preloaded log (press_log.cpp) writes down every key-down it takes and
whether it found the key held.  With the game paused (a press of Space),
TAPS taps of Left, each sent once the game has taken the last, must give
TAPS key-downs taken with Left held: Left does nothing in the pause, so
the game stays where it is however many count.  Each is waited for, up to
a deadline, never for a fixed time: sent blind, a tap's release and the
next tap's press could reach a busy X server close enough together for
SDL 2 to take them for a key's repeat, and a count made after a fixed
pause could be made before the last tap had arrived.

Also: the game says nothing on its standard error in a normal start, on
either (SDL 2's lookup of window decorations on Wayland is library noise a
player should not see), and Escape ends it with status 0.

Usage: presses.py START_SCRIPT PRESS_LOG_LIB"""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xvfb  # noqa: E402
from checks import check, done  # noqa: E402

TAPS = 100
# How long one tap may take to reach the game, however busy the machine.
TAP_DEADLINE = 20
SIZE = "1280x960"
SDLK_SPACE, SDLK_LEFT = 32, 276
DIGITS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "digits.bmp")
XK_SPACE, XK_LEFT, XK_ESCAPE = 0x20, 0xff51, 0xff1b


class Keyboard:
    """Keys sent to an X server's focus through XTest."""

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.connection = self.x.XOpenDisplay(display.encode())
        if not self.connection:
            raise RuntimeError("cannot open " + display)

    def key(self, keysym, down):
        code = self.x.XKeysymToKeycode(self.connection, keysym)
        self.xtst.XTestFakeKeyEvent(self.connection, code, int(down), 0)
        self.x.XFlush(self.connection)

    def tap(self, keysym, hold=0.0):
        self.key(keysym, True)
        if hold:
            time.sleep(hold)
        self.key(keysym, False)

    def close(self):
        self.x.XCloseDisplay(self.connection)


def taken(log):
    """The key-downs the game took so far: (key, held) each."""
    try:
        with open(log) as f:
            return [tuple(int(n) for n in line.split()) for line in f if line.endswith("\n")]
    except FileNotFoundError:
        return []


def play(where, start_script, press_log):
    server, display = xvfb.start(SIZE)
    weston = None
    work = tempfile.mkdtemp()
    game = None
    try:
        shutil.copy(DIGITS, work)
        log = os.path.join(work, "presses")
        env = dict(os.environ, DISPLAY=display, LD_PRELOAD=press_log, PRESS_LOG=log, SDL_AUDIODRIVER="dummy")
        for name in ("SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "SNARVEL_SDL"):
            env.pop(name, None)
        if where == "on Wayland":
            runtime = os.path.join(work, "runtime")
            os.mkdir(runtime, 0o700)
            weston, wayland = xvfb.start_weston(display, SIZE, runtime)
            env.update(wayland)
            # No driver named, and no X: the own SDL finds Wayland itself.
            del env["DISPLAY"], env["SDL_VIDEODRIVER"]
        keyboard = Keyboard(display)
        stderr = os.path.join(work, "stderr")
        with open(stderr, "w") as errors:
            game = subprocess.Popen([start_script], cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=errors)
        # Space, held long enough to be seen however the game starts, until
        # the game has taken one: then it is paused.
        deadline = time.monotonic() + 30
        while not any(k == SDLK_SPACE for k, _ in taken(log)) and game.poll() is None \
                and time.monotonic() < deadline:
            keyboard.tap(XK_SPACE, hold=0.1)
            time.sleep(0.4)
        if not check(where + ": the game takes a Space and pauses", any(k == SDLK_SPACE for k, _ in taken(log)),
                     open(stderr).read()):
            return
        time.sleep(0.3)
        before = len(taken(log))

        def lefts_taken():
            return [held for k, held in taken(log)[before:] if k == SDLK_LEFT]
        for tap in range(TAPS):
            keyboard.tap(XK_LEFT)
            deadline = time.monotonic() + TAP_DEADLINE
            while len(lefts_taken()) <= tap and game.poll() is None and time.monotonic() < deadline:
                time.sleep(0.01)
            if len(lefts_taken()) <= tap:
                break
        lefts = lefts_taken()
        check(where + ": %d taps of Left, each taken by the game with Left held" % TAPS,
              (len(lefts), sum(lefts)) == (TAPS, TAPS),
              "%d taken, %d of them held" % (len(lefts), sum(lefts)))
        keyboard.tap(XK_ESCAPE, hold=0.1)
        try:
            status = game.wait(timeout=10)
        except subprocess.TimeoutExpired:
            status = None
        check(where + ": Escape ends the game, with status 0", status == 0, "status %s" % status)
        said = open(stderr).read()
        check(where + ": nothing on the game's standard error", said == "", said.strip()[-400:])
        keyboard.close()
    finally:
        xvfb.end(server, game, weston)
        shutil.rmtree(work)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    start_script, press_log = (os.path.abspath(a) for a in sys.argv[1:])
    for where in ("on X11", "on Wayland"):
        play(where, start_script, press_log)
    done()


if __name__ == "__main__":
    main()
