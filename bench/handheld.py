#!/usr/bin/python3
"""What the game costs on the GP2X's instruction set: the instructions of
a play frame, counted under qemu's ARMv4T core, beside the bare SDL
program's built the same way; the program's size; and the processor time
it takes between frames, which shows whether it sleeps.

Usage: bench/handheld.py BUILD_GP2X [SECONDS]

BUILD_GP2X is a build through cmake/gp2x.cmake (gp2x/make-sd.sh's
build-gp2x) with its `bare` target built too: snarvel.gpe and gp2x/bare.gpe,
unstripped.  Each runs SECONDS (default 2) on the stand-in devices of
test/handheld_play.py, its buttons all let go, so that nothing but play
frames follow one another.  qemu logs every block of instructions it runs
(-d in_asm,exec,nochain); a frame is what runs from one entry into
SDL_Delay to the next, and its instructions are counted exactly, the
same on any machine.  Of the frames, the median is given: half of them
sleep to the deadline and half find it passed, and both do the same
work.  The processor time is the emulator's own, in a run that logs
nothing, as a share of the seconds: a program that waited by spinning
would take all of it.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "test"))
import handheld_play  # noqa: E402


def symbol(program, name):
    out = subprocess.run(["arm-linux-gnueabi-nm", program], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        address, _, found = line.split()
        if found == name:
            return int(address, 16)
    raise SystemExit("%s has no %s" % (program, name))


def frames(log, delay):
    """The instructions of each frame in a qemu log of in_asm and exec."""
    sizes = {}
    block = None
    counts = []
    running = None
    trace = re.compile(r"^Trace \d+: \S+ \[[0-9a-f]+/([0-9a-f]+)/")
    with open(log, errors="replace") as f:
        for line in f:
            if line.startswith("IN:"):
                block = None
            elif line.startswith("0x") and ":" in line:
                pc = int(line.split(":")[0], 16)
                if block is None:
                    block = pc
                    sizes[block] = 0
                sizes[block] += 1
            else:
                m = trace.match(line)
                if m:
                    block = None
                    pc = int(m.group(1), 16)
                    if pc == delay:
                        if running is not None:
                            counts.append(running)
                        running = 0
                    if running is not None:
                        running += sizes.get(pc, 0)
    return counts


def measure(work, folder, program, seconds):
    """The median play frame's instructions and how many frames it is of,
    from a run that logs; the share of a processor, from one that does not."""
    delay = symbol(os.path.join(folder, program), "SDL_Delay")
    log = os.path.join(work, program + ".log")
    logged = handheld_play.Handheld(work, program + "-logged", folder, program,
                                    qemu=["-d", "in_asm,exec,nochain", "-D", log])
    time.sleep(1.0 + seconds)
    logged.stop()
    plain = handheld_play.Handheld(work, program, folder, program)
    try:
        time.sleep(1.0)
        share = handheld_play.sleeps_between_frames(plain, seconds)
    finally:
        plain.stop()
    counts = frames(log, delay)
    # The first frames still run through code qemu has not seen: leave out
    # the first second's worth.
    steady = counts[60:] or counts
    return statistics.median(steady), len(steady), share


def main():
    build = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 2.0
    work = tempfile.mkdtemp()
    try:
        folder = os.path.join(work, "folder")
        os.makedirs(folder)
        shutil.copy(os.path.join(build, "snarvel.gpe"), folder)
        shutil.copy(os.path.join(build, "gp2x", "bare.gpe"), folder)
        shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "digits.bmp"), folder)
        game = measure(work, folder, "snarvel.gpe", seconds)
        bare = measure(work, folder, "bare.gpe", seconds)
    except BaseException:
        shutil.rmtree(work, ignore_errors=True)
        raise
    stripped = os.path.join(work, "stripped.gpe")
    subprocess.run(["arm-linux-gnueabi-strip", "-o", stripped, os.path.join(build, "snarvel.gpe")], check=True)
    size = os.path.getsize(stripped)
    shutil.rmtree(work, ignore_errors=True)
    print("| | the game | the bare program |")
    print("|---|---|---|")
    print("| ARMv4T instructions, play frame (median of %d / %d frames) | %d | %d |"
          % (game[1], bare[1], game[0], bare[0]))
    print("| emulator's processor time while playing (share of the time) | %.1f%% | %.1f%% |"
          % (100 * game[2], 100 * bare[2]))
    print("| snarvel.gpe, stripped | %d bytes | |" % size)


if __name__ == "__main__":
    main()
