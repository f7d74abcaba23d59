#!/usr/bin/python3
"""Measures what the game costs beside the bare SDL program, on classic SDL
1.2 and sdl12-compat, with the headless driver and under Xvfb, prints a
table and writes it to docs/performance.md.

Usage: bench/run.py BUILD_DIR [SECONDS] [--only PART,...]
       (bench/run.sh builds and calls it)

The parts, each a table of docs/performance.md: measured (the game beside
the bare program on each runtime), screens (both on screens of a
desktop's sizes, on the start script's runtime on X11 and on Wayland, and
on sdl12-compat),
compat-settings (sdl12-compat's own settings), web (the page beside the
bare program's page in Chromium).  --only measures and rewrites just those.

Every time is a ratio to the bare program measured in the same run: the
machines are shared and noisy.  Instruction counts come from callgrind and
are the same run after run.
"""
import argparse
import datetime
import os
import platform
import re
import signal
import subprocess
import sys
import tempfile
import time

from proc import cpu_ns

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "test"))
import xvfb  # noqa: E402  (the tests' virtual X server)

PARTS = ("measured", "screens", "compat-settings", "web")
_parser = argparse.ArgumentParser(usage=__doc__.split("\n\n")[1])
_parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build-bench"))
_parser.add_argument("seconds", nargs="?", type=float, default=10)
_parser.add_argument("--only", default=",".join(PARTS))
ARGS = _parser.parse_args()
BUILD = os.path.abspath(ARGS.build)
PLAY_SECONDS = ARGS.seconds
REPEATS = 3         # the game and the bare program take turns; medians are kept
WEB_REPEATS = 11    # a browser's CPU scatters by more: more turns there
STARTS = 9          # short starts of each, in turns, for the start-up time
IDLE_SECONDS = 5
GAME = os.path.join(BUILD, "snarvel")
BARE = os.path.join(BUILD, "bench", "bare")
COUNT = os.path.join(BUILD, "bench", "frame_count")
PAD = os.path.join(BUILD, "libscripted_pad.so")


def compat_dir():
    out = subprocess.run(["dpkg", "-L", "libsdl1.2-compat"], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.endswith("/libSDL-1.2.so.0"):
            return os.path.dirname(line)
    sys.exit("bench: sdl12-compat is not installed")


OWN = "the game's own SDL 1.2 over SDL 2"
RUNTIMES = {"classic SDL 1.2": "", "sdl12-compat": compat_dir(), OWN: os.path.join(BUILD, "sdl2")}


def environment(libdir, driver, display, extra=None):
    env = dict(os.environ)
    env["LD_LIBRARY_PATH"] = libdir
    env["SDL_VIDEODRIVER"] = driver
    env["SDL_AUDIODRIVER"] = "dummy"
    env.pop("DISPLAY", None)
    if display:
        env["DISPLAY"] = display
    env.update(extra or {})
    return env


# ---- Instructions, under callgrind.

def instructions(env, mode, n):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "callgrind.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--toggle-collect=measure_" + mode,
                        "--callgrind-out-file=" + out, COUNT, mode, str(n)],
                       env=env, cwd=os.path.join(BUILD, "bench"), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(out) as f:
            for line in f:
                if line.startswith(("summary:", "totals:")):
                    return int(line.split()[1]) / n
    raise RuntimeError("no totals from callgrind")


# ---- Real runs.

def peak_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"VmHWM:\s+(\d+)", f.read()).group(1))


class Run:
    """A program started with the pad preloaded, in a folder of its own."""

    def __init__(self, program, env, pad):
        self.tmp = tempfile.TemporaryDirectory()
        self.trace = os.path.join(self.tmp.name, "trace")
        env = dict(env)
        env.update(LD_PRELOAD=PAD, SCRIPTED_PAD=pad, PAD_TRACE=self.trace)
        subprocess.run(["cp", os.path.join(ROOT, "data", "digits.bmp"), self.tmp.name], check=True)
        self.started = time.monotonic_ns()
        self.stderr = open(os.path.join(self.tmp.name, "stderr"), "w+")
        self.proc = subprocess.Popen([program], env=env, cwd=self.tmp.name,
                                     stdout=subprocess.DEVNULL, stderr=self.stderr)

    def alive_or_fail(self):
        if self.proc.poll() is not None:
            self.stderr.seek(0)
            raise RuntimeError("%s ended early with status %s: %s"
                               % (os.path.basename(self.proc.args[0]), self.proc.returncode, self.stderr.read().strip()))

    def wait_for_stage(self, n, timeout=30):
        """Waits for the pad to tell of stage n: the pause, or a wait after play."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.stderr.seek(0)
            if "scripted pad: stage %d\n" % n in self.stderr.read():
                return True
            time.sleep(0.05)
        return False

    def idle_cpu_percent(self, seconds):
        c0, t0 = cpu_ns(self.proc.pid), time.monotonic_ns()
        time.sleep(seconds)
        c1, t1 = cpu_ns(self.proc.pid), time.monotonic_ns()
        return 100.0 * (c1 - c0) / (t1 - t0)

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()

    def stamps(self):
        with open(self.trace) as f:
            return [int(line) for line in f]


def play(program, env, seconds, xserver=None):
    """`xserver`, an X server's process, is measured over the same stretch:
    what a program draws through X costs there too."""
    run = Run(program, env, pad="play")
    # CPU is counted over steady play, from two seconds in: start-up is
    # measured on its own.
    time.sleep(2)
    run.alive_or_fail()
    cpu0, wall0 = cpu_ns(run.proc.pid), time.monotonic_ns()
    x0 = cpu_ns(xserver.pid) if xserver else 0
    time.sleep(seconds)
    run.alive_or_fail()
    cpu = cpu_ns(run.proc.pid) - cpu0
    wall = time.monotonic_ns() - wall0
    x = cpu_ns(xserver.pid) - x0 if xserver else 0
    peak = peak_kb(run.proc.pid)
    run.stop()
    stamps = run.stamps()
    # Measured from what reaches the screen: one update a step.
    steady = [t for t in stamps if t - stamps[0] > 1e9]      # past the first second
    pace = (len(steady) - 1) / ((steady[-1] - steady[0]) / 1e9)
    with open(run.trace + ".deadlines") as f:
        deadlines = sorted(set(int(line) for line in f))
    intervals = [b - a for a, b in zip(deadlines, deadlines[1:])]
    return {
        "cpu_per_minute": cpu / wall * 60,
        "xserver_cpu_per_minute": x / wall * 60,
        "pace": pace,
        "min_interval_ms": min(intervals) if intervals else float("nan"),
        "peak_kb": peak,
        "steps": len(stamps),
    }


def startup_ms(program, env):
    """From starting the program to its first one-pixel update."""
    run = Run(program, env, pad="play")
    time.sleep(0.7)
    run.alive_or_fail()
    run.stop()
    return (run.stamps()[0] - run.started) / 1e6


def median_startup(env):
    """Start-up takes milliseconds, so it gets many short starts of its own."""
    times = {"game": [], "bare": []}
    for _ in range(STARTS):
        times["game"].append(startup_ms(GAME, env))
        times["bare"].append(startup_ms(BARE, env))
    return {who: sorted(t)[len(t) // 2] for who, t in times.items()}


def median_play(env):
    """The game and the bare program in turns, REPEATS times each."""
    runs = {"game": [], "bare": []}
    for _ in range(REPEATS):
        runs["game"].append(play(GAME, env, PLAY_SECONDS))
        runs["bare"].append(play(BARE, env, PLAY_SECONDS))
    result = {}
    for who, results in runs.items():
        result[who] = {key: sorted(r[key] for r in results)[len(results) // 2] for key in results[0]}
    return result


def idle(env):
    """CPU in the pause, the game-over wait and the final wait."""
    result = {}
    run = Run(GAME, env, pad="pause")
    result["pause"] = run.idle_cpu_percent(IDLE_SECONDS) if run.wait_for_stage(1) else float("nan")
    run.stop()
    run = Run(GAME, env, pad="waits")
    result["game-over wait"] = run.idle_cpu_percent(IDLE_SECONDS) if run.wait_for_stage(1) else float("nan")
    run.proc.send_signal(signal.SIGUSR1)      # Start: on to the score screen
    result["final wait"] = run.idle_cpu_percent(IDLE_SECONDS) if run.wait_for_stage(2) else float("nan")
    run.stop()
    return result


# ---- The table.

def cpu_model():
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return platform.processor()


def sdl_version(libdir):
    lib = os.path.join(libdir, "libSDL-1.2.so.0") if libdir else "libSDL-1.2.so.0"
    code = ("import ctypes, sys\n"
            "sdl = ctypes.CDLL(sys.argv[1])\n"
            "sdl.SDL_Linked_Version.restype = ctypes.POINTER(ctypes.c_uint8 * 3)\n"
            "v = sdl.SDL_Linked_Version().contents\n"
            "print('%d.%d.%d' % tuple(v))\n")
    return subprocess.run([sys.executable, "-c", code, lib], capture_output=True, text=True).stdout.strip()


def measure_all(display):
    rows = []
    for runtime, libdir in RUNTIMES.items():
        for driver in ("dummy", "x11"):
            env = environment(libdir, driver, display if driver == "x11" else None)
            where = "%s, %s" % (runtime, "Xvfb" if driver == "x11" else "headless")
            print("bench: %s ..." % where, file=sys.stderr)
            row = {"where": where, "runtime": runtime, "driver": driver}
            row["ir_play"] = instructions(env, "play", 3000)
            row["ir_bare"] = instructions(env, "bare", 3000)
            row["ir_target"] = instructions(env, "target", 200)
            row["ir_score"] = instructions(env, "score", 20)
            row.update(median_play(env))
            row["startup"] = median_startup(env)
            row["idle"] = idle(env)
            rows.append(row)
    return rows


def table(rows):
    lines = []
    add = lines.append
    add("| | " + " | ".join(r["where"] for r in rows) + " |")
    add("|---|" + "---|" * len(rows))

    def row(name, cell):
        add("| %s | %s |" % (name, " | ".join(cell(r) for r in rows)))

    row("instructions, play frame: game / bare",
        lambda r: "%.0f / %.0f = **%.3f×**" % (r["ir_play"], r["ir_bare"], r["ir_play"] / r["ir_bare"]))
    row("instructions, frame reaching a target", lambda r: "%.0f" % r["ir_target"])
    row("instructions, ten-digit score screen", lambda r: "%.0f" % r["ir_score"])
    row("CPU per minute of play: game / bare",
        lambda r: "%.2f s / %.2f s = **%.3f×**" % (r["game"]["cpu_per_minute"], r["bare"]["cpu_per_minute"],
                                                   r["game"]["cpu_per_minute"] / r["bare"]["cpu_per_minute"]))
    row("CPU in the pause, game-over wait, final wait (% of a core)",
        lambda r: " / ".join("%.2f" % r["idle"][k] for k in ("pause", "game-over wait", "final wait")))
    row("pace, steps a second: game / bare",
        lambda r: "%.2f / %.2f = **%.4f×**" % (r["game"]["pace"], r["bare"]["pace"],
                                               r["game"]["pace"] / r["bare"]["pace"]))
    row("shortest time between deadlines: game / bare",
        lambda r: "%.1f ms / %.1f ms" % (r["game"]["min_interval_ms"], r["bare"]["min_interval_ms"]))
    row("start-up to the first frame on screen: game / bare",
        lambda r: "%.0f ms / %.0f ms = **%.2f×**" % (r["startup"]["game"], r["startup"]["bare"],
                                                     r["startup"]["game"] / r["startup"]["bare"]))
    row("peak resident memory: game / bare",
        lambda r: "%d kB / %d kB = **%.3f×**" % (r["game"]["peak_kb"], r["bare"]["peak_kb"],
                                                 r["game"]["peak_kb"] / r["bare"]["peak_kb"]))
    return "\n".join(lines)


# What the start script set for sdl12-compat on X11, before the game had an
# SDL of its own: the cheapest way to play on it under Xvfb.
START_SCRIPT_SETTINGS = {"SDL12COMPAT_SCALE_METHOD": "nearest", "SDL_RENDER_DRIVER": "software",
                         "SDL_FRAMEBUFFER_ACCELERATION": "0"}

# sdl12-compat's and SDL 2's own settings for scaling and presenting, tried
# under Xvfb with the bare program and the game.
COMPAT_SETTINGS = [
    ("its defaults (linear scaling)", {}),
    ("SDL12COMPAT_SCALE_METHOD=nearest", {"SDL12COMPAT_SCALE_METHOD": "nearest"}),
    ("nearest, SDL12COMPAT_OPENGL_SCALING=0",
     {"SDL12COMPAT_SCALE_METHOD": "nearest", "SDL12COMPAT_OPENGL_SCALING": "0"}),
    ("nearest, SDL_RENDER_DRIVER=software",
     {"SDL12COMPAT_SCALE_METHOD": "nearest", "SDL_RENDER_DRIVER": "software"}),
    ("nearest, SDL_FRAMEBUFFER_ACCELERATION=0",
     {"SDL12COMPAT_SCALE_METHOD": "nearest", "SDL_FRAMEBUFFER_ACCELERATION": "0"}),
    ("the start script's: nearest, software renderer, SDL_FRAMEBUFFER_ACCELERATION=0", START_SCRIPT_SETTINGS),
]

def compat_settings(server, display, settings=None, where="under Xvfb"):
    lines = ["| sdl12-compat %s with | CPU per minute: game / bare | the X server's, meanwhile |"
             " pace: game / bare |" % where,
             "|---|---|---|---|"]
    for name, extra in settings or COMPAT_SETTINGS:
        print("bench: sdl12-compat with %s ..." % name, file=sys.stderr)
        env = environment(RUNTIMES["sdl12-compat"], "x11", display, extra)
        try:
            game, bare = play(GAME, env, PLAY_SECONDS, server), play(BARE, env, PLAY_SECONDS, server)
        except RuntimeError as e:
            lines.append("| %s | failed: %s | | |" % (name, e))
            continue
        lines.append("| %s | %.2f s / %.2f s | %.2f s / %.2f s | %.2f / %.2f |" % (
            name, game["cpu_per_minute"], bare["cpu_per_minute"],
            game["xserver_cpu_per_minute"], bare["xserver_cpu_per_minute"], game["pace"], bare["pace"]))
    return "\n".join(lines)


SCREENS = ("320x240", "1920x1080", "3840x2160")


def screens_table():
    """The game and the bare program on screens of a desktop's sizes: on
    the start script's runtime, on X11 with no window manager and with
    openbox, and on Wayland (weston, in a window filling an Xvfb of the
    size); and on sdl12-compat with the settings the start script gave it,
    for comparison.  Per step: the game's CPU and the display server's (X's,
    or on Wayland the compositor's), together."""
    setups = [(OWN, RUNTIMES[OWN], {}, "x11"), (OWN + ", openbox", RUNTIMES[OWN], {}, "openbox"),
              (OWN + ", Wayland", RUNTIMES[OWN], {}, "wayland"),
              ("sdl12-compat, nearest, software renderer", RUNTIMES["sdl12-compat"], START_SCRIPT_SETTINGS, "x11")]
    lines = ["| runtime | screen | pace, steps a second: game / bare | the game's pace beside its pace at 320x240 "
             "| CPU a step, program and display server: game / bare | the game's beside its own at 320x240 |",
             "|---|---|---|---|---|---|"]
    for name, libdir, extra, where in setups:
        first = None
        for size in SCREENS:
            print("bench: %s on a %s screen ..." % (name, size), file=sys.stderr)
            server, display = xvfb.start(size)
            wm = weston = None
            runtime = tempfile.TemporaryDirectory()
            try:
                env = environment(libdir, "x11", display, extra)
                display_server = server
                if where == "openbox":
                    wm = xvfb.start_window_manager(display)
                elif where == "wayland":
                    weston, wayland = xvfb.start_weston(display, size, runtime.name)
                    env.update(wayland)
                    del env["DISPLAY"]
                    display_server = weston
                runs = {"game": [], "bare": []}
                for _ in range(REPEATS):
                    for who, program in (("game", GAME), ("bare", BARE)):
                        runs[who].append(play(program, env, PLAY_SECONDS, display_server))
            finally:
                for proc in (wm, weston):
                    if proc:
                        proc.terminate()
                        proc.wait()
                xvfb.stop(server)
                runtime.cleanup()
            got = {}
            for who, results in runs.items():
                pace = sorted(r["pace"] for r in results)[len(results) // 2]
                # Microseconds of the program's and the X server's CPU a step.
                step = sorted((r["cpu_per_minute"] + r["xserver_cpu_per_minute"]) / 60 / r["pace"] * 1e6
                              for r in results)[len(results) // 2]
                got[who] = (pace, step)
            first = first or got["game"]
            lines.append("| %s | %s | %.2f / %.2f | **%.4f×** | %.0f µs / %.0f µs | **%.2f×** |" % (
                name, size, got["game"][0], got["bare"][0], got["game"][0] / first[0],
                got["game"][1], got["bare"][1], got["game"][1] / first[1]))
    return "\n".join(lines)


def web_table():
    import web
    tables = []
    for engine, program in (("chromium", "chromium"), ("firefox", "firefox-esr")):
        print("bench: the page and the bare page in %s ..." % engine, file=sys.stderr)
        got = web.measure(os.path.join(BUILD, "web-game"), os.path.join(BUILD, "web-bare"),
                          PLAY_SECONDS, WEB_REPEATS, STARTS, engine)
        version = subprocess.run([program, "--version"], capture_output=True, text=True).stdout.strip()
        tables.append(web.table(got, version))
    return ("Measured %s, %.0f s of play for each run; each figure is the median of %d runs, "
            "or of %d loads for the start-up, taking turns with the bare page's.\n\n"
            % (datetime.date.today().isoformat(), PLAY_SECONDS, WEB_REPEATS, 2 * STARTS)
            + "\n\n".join(tables))


def write_document(sections):
    """Replaces the measured parts of docs/performance.md, keeping its prose."""
    path = os.path.join(ROOT, "docs", "performance.md")
    with open(path) as f:
        text = f.read()
    for name, body in sections.items():
        begin, end = "<!-- %s: begin -->" % name, "<!-- %s: end -->" % name
        start, stop = text.index(begin) + len(begin), text.index(end)
        text = text[:start] + "\n" + body + "\n" + text[stop:]
    with open(path, "w") as f:
        f.write(text)


def main():
    parts = ARGS.only.split(",")
    unknown = set(parts) - set(PARTS)
    if unknown:
        sys.exit("bench: no such part: %s (the parts: %s)" % (", ".join(sorted(unknown)), ", ".join(PARTS)))
    for path in (GAME, BARE, COUNT, PAD):
        if not os.path.exists(path):
            sys.exit("bench: %s is missing; run bench/run.sh" % path)
    sections = {}
    if "measured" in parts or "compat-settings" in parts:
        server, display = xvfb.start("320x240")
        try:
            if "measured" in parts:
                sections["measured"] = header_line() + "\n" + table(measure_all(display))
                print(sections["measured"] + "\n", flush=True)
            if "compat-settings" in parts:
                sections["compat-settings"] = compat_settings(server, display)
                print(sections["compat-settings"] + "\n", flush=True)
        finally:
            xvfb.stop(server)
    if "screens" in parts:
        sections["screens"] = screens_table()
        print(sections["screens"] + "\n", flush=True)
    if "web" in parts:
        sections["web"] = web_table()
        print(sections["web"] + "\n", flush=True)
    write_document(sections)


def header_line():
    return ("Measured %s on %s (%d cores), classic SDL %s and sdl12-compat %s, "
              "%.0f s of play for each real run; each time is the median of %d runs taking turns "
              "with the bare program's.\n"
              % (datetime.date.today().isoformat(), cpu_model(), os.cpu_count(),
                 sdl_version(""), sdl_version(RUNTIMES["sdl12-compat"]), PLAY_SECONDS, REPEATS))


if __name__ == "__main__":
    main()
