#!/usr/bin/python3
"""Plays the released snarvel.gpe as a GP2X owner would, on the GP2X's own
instruction set: under qemu-arm's ARMv4T core (ti925t), which faults on
every instruction the ARM920T does not have, with stand-ins for the
handheld's devices.

Usage: handheld_play.py ZIP BARE_GPE SCORE_PICTURE

  ZIP            snarvel-VERSION-gp2x.zip, as released: its folder is
                 unpacked and played as it stands
  BARE_GPE       the bare SDL program (bench/bare.cpp) built for the
                 handheld: the pace the game is measured against, run at
                 the same moment on the same emulated core
  SCORE_PICTURE  test/score_picture.cpp built for the desktop: the score
                 screen the desktop's own SDL draws for a sheet and a score

The devices: a regular file of 320 x 240 x 2 bytes is /dev/fb0 (its
ioctls answer nothing, so the game takes the GP2X's own 320 x 240 x 16);
a sparse file of 0xC0010000 bytes is /dev/mem, whose GPIO halfwords at
0xC0001184, 0xC0001186 and 0xC0001198 the test clears a bit of to press
a button.  Each run is in a mount namespace of its own (unshare -m, as
root), with a bare /dev holding the stand-ins alone, so that the game can
never reach this machine's own devices, and the folder's usr/gp2x laid over
/usr, so that the hand-over starts a stand-in /usr/gp2x/gp2xmenu that
records how it was started.

Played: the start picture (the marker and the head where glibc's rand
puts them for the second the game started in), the pace, a turn, the
pause and going on, the crash and the wait after it, the score screen
from the folder's own digit sheet (a sheet unlike the built-in one),
compared pixel for pixel with the desktop's, and the hand-over.  Then with
no /dev/fb0 (the video-mode line, status 1), with a FIFO for its digit
sheet (passed over in one line, without waiting on it), and with no
/dev/mem (it plays without steering, and SIGTERM is a quit).
"""
import ctypes
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checks  # noqa: E402
import field  # noqa: E402

W, H = field.W, field.H
WHITE, BLACK = 0xFFFF, 0x0000
IO_BASE = 0xC0000000
GPIO = {"C": 0x1184, "D": 0x1186, "M": 0x1198}
# The game's buttons: the register and bit that read clear while held.
BUTTONS = {"up": ("M", 0), "left": ("M", 2), "down": ("M", 4), "right": ("M", 6),
           "start": ("C", 8), "select": ("C", 9)}
# How long a press is held, and the least time from a release to the next
# press: longer than a frame and than the waits' 50 ms.  The game looks at
# the buttons when it polls, as the GP2X's own SDL does: a press and
# release that both fall between two looks would be one long press.
HOLD = 0.15

libc = ctypes.CDLL(None)


def first_game(seed):
    """Head, direction and target, as glibc's rand gives them for a seed."""
    libc.srand(ctypes.c_uint(seed))
    r = [libc.rand() for _ in range(5)]
    return r[0] % W, r[1] % H, r[2] % 4, r[3] % (W - 8) + 3, r[4] % (H - 8) + 3


class Handheld:
    """One run of a program under qemu's ARMv4T core, with its devices."""

    def __init__(self, work, name, folder, program, framebuffer=True, memory=True, qemu=()):
        self.dir = os.path.join(work, name)
        os.makedirs(self.dir)
        self.fb = os.path.join(self.dir, "fb0")
        self.mem = os.path.join(self.dir, "mem")
        self.handover = os.path.join(self.dir, "handover")
        self.stderr = os.path.join(self.dir, "stderr")
        if framebuffer:
            with open(self.fb, "wb") as f:
                f.truncate(W * H * 2)
        if memory:
            with open(self.mem, "wb") as f:
                f.truncate(IO_BASE + 0x10000)
            self.mem_fd = os.open(self.mem, os.O_RDWR)
            for register in GPIO.values():
                os.pwrite(self.mem_fd, b"\xff\xff", IO_BASE + register)
        # The stand-in launcher: how it was started, in its own words.
        launcher = os.path.join(self.dir, "usr", "gp2x", "gp2xmenu")
        os.makedirs(os.path.dirname(launcher))
        with open(launcher, "w") as f:
            f.write('#!/bin/sh\n{ echo "pid $$"; echo "cwd $(pwd)"; echo "argc $#"; echo "argv0 $0";'
                    ' for a in "$@"; do echo "arg $a"; done; } >"%s"\n' % self.handover)
        os.chmod(launcher, 0o755)
        devices = []
        for present, stand_in, device in ((framebuffer, self.fb, "/dev/fb0"), (memory, self.mem, "/dev/mem")):
            if present:
                devices.append('touch %s && mount --bind "%s" %s' % (device, stand_in, device))
        script = " && ".join(["mount -t tmpfs -o mode=755 none /dev"] + devices + [
            'mount -t overlay overlay -o lowerdir="%s/usr":/usr /usr' % self.dir,
            'cd "%s"' % folder,
            'exec qemu-arm -cpu ti925t %s ./%s' % (" ".join(qemu), program)])
        with open(self.stderr, "wb") as err:
            self.proc = subprocess.Popen(["unshare", "-m", "sh", "-c", script], stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=err)

    def picture(self):
        with open(self.fb, "rb") as f:
            return struct.unpack("<%dH" % (W * H), f.read(W * H * 2))

    def white(self):
        return {i for i, p in enumerate(self.picture()) if p == WHITE}

    def button(self, name, down):
        register, bit = BUTTONS[name]
        at = IO_BASE + GPIO[register]
        value = struct.unpack("<H", os.pread(self.mem_fd, 2, at))[0]
        value = value & ~(1 << bit) if down else value | 1 << bit
        os.pwrite(self.mem_fd, struct.pack("<H", value), at)

    def press(self, name):
        self.button(name, True)
        time.sleep(HOLD)
        self.button(name, False)
        time.sleep(HOLD)

    def said(self):
        with open(self.stderr, "rb") as f:
            return f.read().decode(errors="replace")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        if hasattr(self, "mem_fd"):
            os.close(self.mem_fd)


def sleeps_between_frames(handheld, seconds=1.0):
    """The share of `seconds` the handheld's program took on a processor."""
    def cpu():
        with open("/proc/%d/stat" % handheld.proc.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    start, used = time.time(), cpu()
    time.sleep(seconds)
    return (cpu() - used) / (time.time() - start)


def wait_for(condition, seconds):
    """Whether `condition` comes true within `seconds`, looked at every 20 ms."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        if condition():
            return True
        time.sleep(0.02)
    return condition()


def marker_pixels(x, y):
    """The hourglass's 17 pixels, centred on (x, y), as indices of the picture."""
    return {py * W + px for px, py in field.marker_pixels(x, y)}


def marker_at(white, x, y):
    """The hourglass centred on (x, y) is all white."""
    return marker_pixels(x, y) <= white


def steady(game, seconds):
    """Whether the picture stays as it is for `seconds`."""
    before = game.picture()
    time.sleep(seconds)
    return game.picture() == before


def new_pixels_line_up(game, axis, seconds=0.6):
    """The trail's newest pixels all lie on one row (axis "x": moving
    sideways) or one column (axis "y")."""
    before = game.white()
    time.sleep(seconds)
    new = game.white() - before
    if len(new) < 5:
        return False
    rows = {i // W for i in new}
    columns = {i % W for i in new}
    return len(rows) == 1 if axis == "x" else len(columns) == 1


def glyphs(sheet_path):
    """The ten 8 x 12 glyphs of a 24-bit digit sheet, in RGB565."""
    from PIL import Image
    with Image.open(sheet_path) as im:
        im = im.convert("RGB")
        return [tuple((r >> 3) << 11 | (g >> 2) << 5 | b >> 3
                      for y in range(12) for x in range(8 * d, 8 * d + 8)
                      for r, g, b in [im.getpixel((x, y))])
                for d in range(10)]


def read_score(picture, glyph_list):
    """The score a score screen shows, read against the sheet's glyphs;
    None where a cell is no digit."""
    def cell_shows(digit, left, top):
        return glyph_list[digit] == tuple(picture[(top + y) * W + left + x] for y in range(12) for x in range(8))

    def clear_beside(left, top, length):
        return picture[(top + 6) * W + left - 1] == WHITE and picture[(top + 6) * W + left + 8 * length] == WHITE
    return field.read_score(cell_shows, clear_beside)


def main():
    zip_path, bare, score_picture = (os.path.abspath(a) for a in sys.argv[1:4])
    work = tempfile.mkdtemp()
    try:
        run(work, zip_path, bare, score_picture)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    checks.done()


def run(work, zip_path, bare, score_picture):
    with zipfile.ZipFile(zip_path) as z:
        z.extractall(work)
    folder = os.path.join(work, "snarvel")
    for name in os.listdir(folder):
        os.chmod(os.path.join(folder, name), 0o755 if name.endswith(".gpe") else 0o644)
    # The folder's own sheet, unlike the built-in one: its colours turned
    # round, so that only a game that reads it draws it.
    from PIL import Image, ImageOps
    with Image.open(os.path.join(folder, "digits.bmp")) as im:
        ImageOps.invert(im.convert("RGB")).save(os.path.join(folder, "digits.bmp"))
    shutil.copy(bare, os.path.join(folder, "bare.gpe"))

    before = int(time.time())
    game = Handheld(work, "game", folder, "snarvel.gpe")
    reference = Handheld(work, "bare", folder, "bare.gpe", memory=False)
    try:
        play(game, reference, before, folder, score_picture)
    finally:
        game.stop()
        reference.stop()

    no_screen = Handheld(work, "no-fb", folder, "snarvel.gpe", framebuffer=False)
    try:
        no_screen.proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        pass
    no_screen.stop()
    said = no_screen.said().splitlines()
    checks.check("with no /dev/fb0 it ends with status 1", no_screen.proc.returncode == 1,
                 "status %s" % no_screen.proc.returncode)
    checks.check("... saying in one line that the video mode could not be set",
                 len(said) == 1 and said[0].startswith("Unable to set video mode: "), repr(said))

    # A FIFO named digits.bmp would hold an open() for ever: it is passed
    # over for the built-in digits, in one line, and the game plays.
    fifo_folder = os.path.join(work, "fifo-folder")
    os.makedirs(fifo_folder)
    shutil.copy(os.path.join(folder, "snarvel.gpe"), fifo_folder)
    os.mkfifo(os.path.join(fifo_folder, "digits.bmp"))
    fifo = Handheld(work, "fifo", fifo_folder, "snarvel.gpe", memory=False)
    try:
        checks.check("with a FIFO for its digits.bmp it starts and draws, without waiting on it",
                     wait_for(lambda: len(fifo.white()) > 17 + 2, 30), fifo.said())
        said = fifo.said().splitlines()
        checks.check("... saying in one line that the sheet is not a regular file",
                     len(said) == 1 and said[0].endswith("digits.bmp is not usable (it is not a regular file);"
                                                         " using the built-in digits"), repr(said))
    finally:
        fifo.stop()

    blind = Handheld(work, "no-mem", folder, "snarvel.gpe", memory=False)
    try:
        checks.check("with no /dev/mem it plays", wait_for(lambda: len(blind.white()) > 17 + 20, 30))
        checks.check("... straight on, without steering, until it meets its trail and waits",
                     wait_for(lambda: steady(blind, 1.0), 30) and blind.proc.poll() is None)
        checks.check("... and says nothing on stderr", blind.said() == "", repr(blind.said()))
        # SIGTERM is a quit, as in every SDL 1.2: after a crash the first
        # skips the score and the game still waits; a second hands over.
        blind.proc.send_signal(signal.SIGTERM)
        time.sleep(1.0)
        checks.check("SIGTERM after the crash leaves it waiting", blind.proc.poll() is None)
        blind.proc.send_signal(signal.SIGTERM)
        checks.check("... and a second hands over to the launcher",
                     wait_for(lambda: blind.proc.poll() is not None, 10) and os.path.exists(blind.handover),
                     "status %s" % blind.proc.poll())
    finally:
        blind.stop()


def play(game, reference, before, folder, score_picture):
    checks.check("snarvel.gpe starts under qemu's ARMv4T core and draws",
                 wait_for(lambda: len(game.white()) > 17 + 2, 30), game.said())
    after = int(time.time())
    white = game.white()
    # The start: a seed of the seconds it may have started in gives the
    # marker and a trail from the head's next pixel on, in its direction.
    steps = {0: (-1, 0), 1: (1, 0), 2: (0, -1), 3: (0, 1)}
    start = None
    for seed in range(before - 1, after + 2):
        head_x, head_y, direction, target_x, target_y = first_game(seed)
        dx, dy = steps[direction]
        first = ((head_y + dy) % H) * W + (head_x + dx) % W
        if marker_at(white, target_x, target_y) and first in white and head_y * W + head_x not in white:
            start = (head_x, head_y, direction, target_x, target_y)
    checks.check("the start: the marker and the head where glibc's rand puts them for the second it started in",
                 start is not None, "no seed from %d to %d fits" % (before - 1, after + 1))
    if start is None:
        return
    head_x, head_y, direction, target_x, target_y = start
    trail = white - marker_pixels(target_x, target_y)
    checks.check("... the rest of the field black, the trail a straight line",
                 len({i // W for i in trail}) == 1 or len({i % W for i in trail}) == 1,
                 "%d trail pixels" % len(trail))

    # The pace: steps a second beside the bare program's, over the same
    # moments, measured again while the head has met the target meanwhile.
    # A busy machine can hold one of the two emulators back for a moment,
    # and tip one measurement: a game whose pace is wrong is wrong in each,
    # so up to five are taken, and one within 10% will do.
    ratios = []
    for _ in range(5):
        g0, r0 = game.white(), reference.white()
        time.sleep(1.5)
        g1, r1 = game.white(), reference.white()
        if not marker_at(g1, target_x, target_y):
            continue
        ratio = len(g1 - g0) / max(len(r1 - r0), 1)
        ratios.append(ratio)
        print("   pace: %.1f steps a second, the bare program %.1f: %.3f"
              % (len(g1 - g0) / 1.5, len(r1 - r0) / 1.5, ratio))
        if 0.9 <= ratio <= 1.1:
            break
    checks.check("the pace is the bare program's, within 10%", any(0.9 <= r <= 1.1 for r in ratios),
                 "ratios " + ", ".join("%.3f" % r for r in ratios))

    # A turn: across the way it runs.
    sideways = direction in (0, 1)
    game.press("down" if sideways else "right")
    checks.check("a press of the stick turns the head", new_pixels_line_up(game, "y" if sideways else "x"))

    # Between frames it sleeps: the emulator running it takes a small share
    # of a processor, where a wait that spins would take all it is given.
    # (Measured after the turn, which leaves the head a whole lap.)
    share = sleeps_between_frames(game)
    print("   processor time while playing: %.1f%% of the time" % (100 * share))
    checks.check("it sleeps between frames: under a quarter of a processor while playing", share < 0.25)

    # The pause: nothing moves until Select again.
    game.press("select")
    time.sleep(0.3)
    checks.check("Select pauses: the field stays as it is", steady(game, 1.0))
    game.press("select")
    before_going_on = game.white()
    checks.check("... and Select again goes on", wait_for(lambda: len(game.white() - before_going_on) > 5, 5))

    # Left alone, it meets its own trail within two laps, and waits there.
    checks.check("the head crashes into its trail, and the field stays",
                 wait_for(lambda: steady(game, 1.0), 30) and game.proc.poll() is None)
    game.press("start")
    sheet_glyphs = glyphs(os.path.join(folder, "digits.bmp"))
    checks.check("Start shows the score screen",
                 wait_for(lambda: read_score(game.picture(), sheet_glyphs) is not None, 10))
    picture = game.picture()
    score = read_score(picture, sheet_glyphs)
    if score is None:
        return
    print("   score: %d" % score)
    desktop = subprocess.run([score_picture, str(score)], cwd=folder, capture_output=True).stdout
    checks.check("... from the folder's digits.bmp, pixel for pixel as the desktop draws it",
                 struct.pack("<%dH" % (W * H), *picture) == desktop)
    game.press("start")
    checks.check("Start again hands over to the launcher", wait_for(lambda: game.proc.poll() is not None, 10))

    record = {}
    if os.path.exists(game.handover):
        for line in open(game.handover):
            key, _, value = line.rstrip("\n").partition(" ")
            record.setdefault(key, []).append(value)
    checks.check("... /usr/gp2x/gp2xmenu, started in /usr/gp2x with its own path alone",
                 record.get("cwd") == ["/usr/gp2x"] and record.get("argv0") == ["/usr/gp2x/gp2xmenu"]
                 and record.get("argc") == ["0"], repr(record))
    checks.check("... in the game's own process, replaced", record.get("pid") == [str(game.proc.pid)],
                 "%s, the game %d" % (record.get("pid"), game.proc.pid))
    checks.check("... and nothing on stderr", game.said() == "", repr(game.said()))


if __name__ == "__main__":
    main()
