#!/usr/bin/python3
"""Plays the browser's Snarvel in real browsers: headless Chromium; WebKit,
Safari's engine (WebKitGTK's MiniBrowser, driven by WebKitWebDriver, on a
virtual X server); and headless Firefox ESR, over WebDriver BiDi.  One set
of scenarios for all three: each engine is driven by an executor of its own
(engines.py), and a scenario an engine's driver cannot play is named, with
why, in that engine's summary line.

Usage: web/test_page.py SITE_DIR [ENGINE...]     (chromium, webkit, firefox; all)
       web/test_page.py --archive ZIP            the release's web archive

With --archive, the zip is unpacked into a sub-folder of a plain
`python3 -m http.server`, as it would be put on any static web host, and
played in Chromium: nothing moves before a key, and after one the trail
grows.

The page is served from SITE_DIR on 127.0.0.1 by a server that puts the
test's own script before the page's: it pins the wall clock (the game's
time(), which seeds its first game) to a chosen second, gives the page a
scripted standard gamepad in place of the browser's, and runs a loop paced
as the game paces itself, beside which the game's pace is measured.  The
page is driven with real key events.  The field is read from the game's
canvas with getImageData and checked as the desktop's X tests check the
screen.  The game's random numbers are those of Emscripten's C library
(musl's rand), worked out here.

SNARVEL_SCREENSHOTS=DIR keeps screenshots of the page, desktop and phone.
Every check prints ok or FAILED; the last lines count them, by engine.
"""
import contextlib
import re
import functools
import http.server
import os
import socketserver
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "test"))
import checks  # noqa: E402  (the checks every Python test counts with)
import engines  # noqa: E402  (the engines, each behind the same interface)
import field  # noqa: E402  (where the target lies, and the number a score screen shows)
from checks import check, done  # noqa: E402
from field import marker_box, marker_pixels  # noqa: E402
from engines import KEYS  # noqa: E402

W, H = field.W, field.H
LEFT, RIGHT, UP, DOWN = 0, 1, 2, 3
STEP = [(-1, 0), (1, 0), (0, -1), (0, 1)]
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ENGINES = ("chromium", "webkit", "firefox")
# The standard gamepad's buttons for the same controls; "a" is its A (or
# cross), which the game does not use.
PAD = {"up": 12, "down": 13, "left": 14, "right": 15, "space": 8, "return": 9, "a": 0}
TOUCH = {"up": ".up", "down": ".down", "left": ".left", "right": ".right",
         "space": "#menu button[data-control='pause']", "return": "#menu button[data-control='end']"}



def wait_until(cond, seconds=10, every=0.02):
    deadline = time.monotonic() + seconds
    while True:
        value = cond()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(every)


def settled(read, good, seconds=3):
    """What `read` gives once `good` holds of it, or when `seconds` have
    passed: a busy browser shows some changes a moment late."""
    last = []
    wait_until(lambda: last.append(read()) or good(last[-1]), seconds)
    return last[-1]


# ---- The game as a seed gives it, with musl's rand, as the game plays it.

class Rand:
    """Emscripten's C library's rand() (musl's), after srand(seed)."""

    def __init__(self, seed):
        self.state = (seed - 1) & (2 ** 64 - 1)

    def __call__(self):
        self.state = (6364136223846793005 * self.state + 1) & (2 ** 64 - 1)
        return self.state >> 33


def first_game(seed):
    """The head, its heading and the first target, drawn as the game draws them."""
    rand = Rand(seed)
    head = (rand() % W, rand() % H)
    direction = rand() % 4
    target = (rand() % (W - 8) + 3, rand() % (H - 8) + 3)
    return {"seed": seed, "head": head, "direction": direction, "target": target, "rand": rand}


def run_straight(g, frames):
    """The game left to itself (no key pressed) for up to `frames` frames:
    the white pixels, the target, the score and how it ended, frame by frame."""
    rand = Rand(g["seed"])
    for _ in range(5):
        rand()
    white = marker_pixels(*g["target"])
    (x, y), (tx, ty), score = g["head"], g["target"], 0
    for _ in range(frames):
        x, y = step((x, y), g["direction"])
        if (x, y) in white:
            if not (abs(x - tx) <= 2 and abs(y - ty) <= 2):
                yield frozenset(white), (tx, ty), score, "crashed"
                return
            white = {(px, py) for px, py in white if not (abs(px - tx) <= 16 and abs(py - ty) <= 16)}
            score += 1000
            tx, ty = rand() % (W - 8) + 3, rand() % (H - 8) + 3
            white |= marker_pixels(tx, ty)
        white.add((x, y))
        score += 1
        yield frozenset(white), (tx, ty), score, "playing"


def roomy(g):
    """Heading right from the left part of the field, the target far from its rows."""
    (hx, hy), (_, ty) = g["head"], g["target"]
    return g["direction"] == RIGHT and 30 <= hx <= 90 and 70 <= hy <= 130 and (ty < hy - 50 or ty > hy + 90)


def on_course(g):
    """Reaches its target on its own within 150 frames, and the next one not soon after."""
    targets = [t for _, t, _, how in run_straight(g, 250) if how == "playing"]
    return len(targets) == 250 and targets[0] == g["target"] and targets[150] != g["target"] \
        and len(set(targets)) == 2


def seed_for(suits, start=1767225600):
    """A second whose first game suits."""
    t = start
    while not suits(first_game(t)):
        t += 1
    return t


# ---- The field, read from the canvas.

class Field:
    """The canvas's 320x240 pixels: 'w' white, 'b' black, 'x' anything else."""

    def __init__(self, text):
        self.text = text

    def at(self, x, y):
        return self.text[y * W + x]

    def count(self, c):
        return self.text.count(c)

    def __eq__(self, other):
        return isinstance(other, Field) and self.text == other.text


def marker_at(f, cx, cy):
    return f is not None and all(f.at(x, y) == ("w" if inked else "b") for x, y, inked in marker_box(cx, cy))


def step(p, d):
    return ((p[0] + STEP[d][0]) % W, (p[1] + STEP[d][1]) % H)


def trail(f, g):
    """The trail from the head's first step, followed to its end."""
    tx, ty = g["target"]
    in_box = lambda p: abs(p[0] - tx) <= 2 and abs(p[1] - ty) <= 2
    start = g["head"]
    p, heading, seen, path = step(start, g["direction"]), g["direction"], {start}, []
    while f.at(*p) == "w" and not in_box(p) and p not in seen:
        path.append(p)
        seen.add(p)
        turn = UP if heading < 2 else LEFT
        for d in (heading, turn, turn + 1):
            n = step(p, d)
            if f.at(*n) == "w" and not in_box(n) and n not in seen:
                p, heading = n, d
                break
        else:
            break
    return path


def last_heading(path):
    if len(path) < 2:
        return -1
    for d in range(4):
        if step(path[-2], d) == path[-1]:
            return d
    return -1


def sheet_cells():
    """The shipped digit sheet's ten cells, 'w' or 'b' a pixel."""
    with open(os.path.join(ROOT, "data", "digits.bmp"), "rb") as f:
        b = f.read()
    offset, width, height = struct.unpack_from("<I", b, 10)[0], *struct.unpack_from("<ii", b, 18)
    stride = (width * 3 + 3) & ~3
    cells = []
    for y in range(12):
        row = offset + stride * (height - 1 - y if height > 0 else y)
        cells.append("".join("w" if b[row + 3 * x] > 127 else "b" for x in range(80)))
    return cells


SHEET = sheet_cells()


def read_score(f):
    """The number on a score screen, or -1 when the field is not one."""
    if f is None:
        return -1

    def cell_shows(digit, left, top):
        return all(f.at(left + x, top + y) == SHEET[y][8 * digit + x] for y in range(12) for x in range(8))

    def clear_beside(left, top, length):
        return all(f.at(x, y) == "w" for y in range(H) for x in range(W)
                   if not (left <= x < left + 8 * length and top <= y < top + 12))
    score = field.read_score(cell_shows, clear_beside)
    return -1 if score is None else score


# ---- What the test's server puts before the page's own script.

# The wall clock stands at the given second: the game reads it once, for
# its seed.  The game's pace runs on the page's monotonic clock, which this
# leaves alone.
PIN_CLOCK = """
(function () {
  const pinned = %d * 1000;
  Date.now = function () { return pinned + (window.testClockStep || 0); };
})();
"""

# A standard gamepad the test holds the buttons of, in place of the
# browser's own list of pads.  As a browser does, it shows the pad to the
# page only once a button has been pressed on it, and says so then.
FAKE_PAD = """
(function () {
  const buttons = [];
  for (let i = 0; i < 17; i++) buttons.push({ pressed: false, touched: false, value: 0 });
  const pad = { id: "Snarvel's test pad", index: 0, connected: true, mapping: "standard",
                axes: [0, 0, 0, 0], buttons: buttons, timestamp: 1 };
  let shown = false;
  window.testPad = {
    set: function (i, down) {
      buttons[i].pressed = down; buttons[i].value = down ? 1 : 0; pad.timestamp++;
      if (down && !shown) {
        shown = true;
        const event = new Event("gamepadconnected");
        event.gamepad = pad;
        window.dispatchEvent(event);
      }
    },
    axis: function (i, v) { pad.axes[i] = v; pad.timestamp++; },
    unplug: function () { shown = false; },
  };
  navigator.getGamepads = function () { return shown ? [pad, null, null, null] : [null, null, null, null]; };
})();
"""

# A loop of the test's own beside the game, paced as the game paces itself
# (a frame sleeps to a deadline, the next finds it passed and sets it 30 ms
# on) on the page's own timers: what the browser makes of the game's pace
# at this moment, whatever else the machine does.
REFERENCE_PACE = """
(function () {
  let steps = 0, next = 0;
  function frame() {
    const now = Math.floor(performance.now());
    let wait = 0;
    if (next > now) {
      wait = next - now;
    } else {
      next = now + 30;
    }
    steps++;
    setTimeout(frame, wait);
  }
  setTimeout(frame, 0);
  window.testReferenceSteps = function () { return steps; };
})();
"""

# Read many times a second, so sent as runs of a kind: "w" white, "b"
# black, "x" anything else, each with its length ("b76800" for a black
# field), a few hundred bytes where the pixels' own text is 76,800.
READ_FIELD = """
const c = document.querySelector('#screen canvas');
if (!c) return null;
const d = c.getContext('2d').getImageData(0, 0, 320, 240).data;
const runs = [];
let kind = '', length = 0;
for (let i = 0; i < d.length; i += 4) {
  const r = d[i], g = d[i + 1], b = d[i + 2];
  const k = r === 255 && g === 255 && b === 255 ? 'w' : r === 0 && g === 0 && b === 0 ? 'b' : 'x';
  if (k === kind) {
    length++;
  } else {
    if (length) runs.push(kind + length);
    kind = k;
    length = 1;
  }
}
runs.push(kind + length);
return runs.join('');
"""


def field_text(runs):
    """The field's pixels, a letter each, from READ_FIELD's runs."""
    return "".join(kind * int(length) for kind, length in re.findall(r"([wbx])(\d+)", runs))


READ_COLOURS = """
const c = document.querySelector('#screen canvas');
const d = c.getContext('2d').getImageData(0, 0, 320, 240).data;
return arguments[0].map(([x, y]) => { const i = 4 * (y * 320 + x); return [d[i], d[i + 1], d[i + 2]]; });
"""


def coloured_cell(d, top):
    """The colour of the top or bottom half of digit d's cell on the
    coloured sheet: no two alike, and never red and blue alike."""
    return (30 + 20 * d, 200 - 15 * d if top else 90 + 10 * d, 250 - 11 * d if top else 5 + 7 * d)


def coloured_sheet():
    """An 80x12 24-bit BMP, rows bottom-up: digit d's cell in two colours,
    its top half over its bottom half."""
    rows = []
    for y in range(11, -1, -1):
        row = b"".join(bytes(reversed(coloured_cell(x // 8, y < 6))) for x in range(80))
        rows.append(row + b"\0" * (-len(row) % 4))
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, 80, 12, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class HookingHandler(QuietHandler):
    """Serves the site, with the test's script put before the page's own."""

    def __init__(self, *args, site=None, **kwargs):
        self.site = site
        super().__init__(*args, directory=site.root, **kwargs)

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        if path == "/test-hooks.js":
            self.reply(self.site.hooks.encode(), "text/javascript")
        elif path in ("/", "/index.html"):
            with open(os.path.join(self.site.root, "index.html"), "rb") as f:
                page = f.read()
            page = page.replace(b'<script src="page.js">', b'<script src="test-hooks.js"></script><script src="page.js">')
            self.reply(page, "text/html")
        else:
            super().do_GET()

    def reply(self, body, kind):
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)


class Site:
    """SITE_DIR served on 127.0.0.1; `hooks` is the test's script for the next page."""

    def __init__(self, root):
        self.root = root
        self.hooks = ""
        handler = functools.partial(HookingHandler, site=self)
        self.server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        self.server.daemon_threads = True
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = "http://127.0.0.1:%d/index.html" % self.server.server_address[1]

    def shutdown(self):
        self.server.shutdown()
        self.server.server_close()


# ---- The page in a browser.

class Page:
    """One browser on the page, of `engine` (engines.py).  With a Site, its
    first game is pinned to `seed` (None leaves the clock alone), and
    `controls` chooses how the test plays: keys, a gamepad, or touches."""

    def __init__(self, site, seed=None, controls="keys", phone=None, before=None, engine="chromium"):
        self.engine = engine
        self.controls = controls
        self.seed = seed
        self.game = None
        if isinstance(site, Site):
            site.hooks = "".join([REFERENCE_PACE, PIN_CLOCK % seed if seed is not None else "",
                                  FAKE_PAD if controls == "pad" else "", before or ""])
            url = site.url
        else:
            url = site
        self.ex = engines.open_page(engine, url, phone)

    def quit(self):
        engines.close_page(self.ex)

    def js(self, script, *args):
        return self.ex.js(script, *args)

    def field(self):
        runs = self.js(READ_FIELD)
        return Field(field_text(runs)) if runs else None

    def message(self):
        return self.js("return document.getElementById('message').textContent;")

    def key(self, name, down, repeat=False):
        self.ex.key(name, down, repeat)

    def another_tab(self, seconds):
        """Another tab in front for `seconds`, then this one again."""
        ours = self.ex.another_tab()
        time.sleep(seconds)
        self.ex.back_from(ours)

    # -- Controls, pressed as the chosen kind: keys, a gamepad, or touches.

    def down(self, control):
        if self.controls == "pad" and control in PAD:
            self.js("testPad.set(arguments[0], true)", PAD[control])
        elif self.controls == "touch" and control in TOUCH:
            self.touch("touchStart", *self.centre(TOUCH[control]))
        else:
            self.key(control, True)

    def up(self, control):
        if self.controls == "pad" and control in PAD:
            self.js("testPad.set(arguments[0], false)", PAD[control])
        elif self.controls == "touch" and control in TOUCH:
            self.touch("touchEnd")
        else:
            self.key(control, False)
        time.sleep(0.06)    # a gap before the same control goes down again

    def down_together(self, *controls):
        if self.controls == "pad":
            self.js("for (const b of arguments[0]) testPad.set(b, true)", [PAD[c] for c in controls])
        elif self.controls == "touch":
            # Two thumbs: one on the d-pad's arm, one on a button, or two arms at once.
            self.ex.touch("touchStart", [
                {"x": x, "y": y, "id": i} for i, (x, y) in enumerate(self.centre(TOUCH[c]) for c in controls)])
        else:
            for c in controls:
                self.down(c)

    def up_together(self, *controls):
        if self.controls == "pad":
            self.js("for (const b of arguments[0]) testPad.set(b, false)", [PAD[c] for c in controls])
        elif self.controls == "touch":
            self.touch("touchEnd")
        else:
            for c in controls:
                self.up(c)
        time.sleep(0.06)

    def touch(self, kind, x=None, y=None):
        self.ex.touch(kind, [] if kind == "touchEnd" else [{"x": x, "y": y}])

    def centre(self, selector):
        return self.js("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                       "return [r.left + r.width / 2, r.top + r.height / 2];", selector)

    def hold_until(self, control, cond, seconds=10):
        self.down(control)
        ok = wait_until(cond, seconds)
        self.up(control)
        return ok

    def hold(self, control, seconds=0.2):
        self.down(control)
        time.sleep(seconds)
        self.up(control)

    # -- The game.

    def ready(self):
        """Waits for the page to offer a game."""
        return wait_until(lambda: "to play" in self.message(), 20)

    def begin(self):
        """Starts a game as a player with these controls would: any key, a tap, a pad's button."""
        if self.controls == "pad":
            self.hold("a", 0.1)
        elif self.controls == "touch":
            x, y = self.centre("#screen")
            self.touch("touchStart", x, y)
            self.touch("touchEnd")
        else:
            self.hold("s", 0.1)

    def wait_for_play(self):
        g = first_game(self.seed)

        def started():
            f = self.field()
            if f and marker_at(f, *g["target"]) and f.at(*step(g["head"], g["direction"])) == "w":
                self.game = g
                return True
            return False
        return wait_until(started, 20)

    def start(self):
        """Waits for the offer and starts the game, as `begin`; whether it plays."""
        return self.ready() and (self.begin() or True) and self.wait_for_play()

    def trail_now(self):
        return trail(self.field(), self.game)

    def heading(self, d):
        return last_heading(self.trail_now()) == d

    def stays_still(self, seconds=0.5):
        first = self.field()
        for _ in range(int(seconds / 0.1)):
            time.sleep(0.1)
            if self.field() != first:
                return False
        return True

    def pace(self, seconds=2, tries=1):
        """Over `seconds`, from the trail's growth: the game's steps a
        second, and its steps beside the reference loop's (REFERENCE_PACE)
        over the same stretch.  A busy machine can hold the game or the
        loop back for a moment and tip one measurement, where a game of the
        wrong pace is wrong in each: up to `tries` are taken, until one is
        steady.  (A check for a burst takes the first alone.)"""
        measured = []
        for _ in range(tries):
            t0, n0 = time.monotonic(), len(self.trail_now())
            r0 = self.js("return window.testReferenceSteps();")
            time.sleep(seconds)
            n1 = len(self.trail_now())
            r1 = self.js("return window.testReferenceSteps();")
            measured.append(Pace((n1 - n0) / (time.monotonic() - t0), (n1 - n0) / max(1, r1 - r0)))
            if measured[-1].steady():
                break
        return Pace.taken(measured)

    def turn(self, control, d):
        return self.hold_until(control, lambda: self.heading(d))

    def pause(self):
        self.hold_until("space", self.stays_still)
        return self.field()

    def score_after_start(self):
        score = [-1]

        def shown():
            score[0] = read_score(self.field())
            return score[0] >= 0
        self.hold_until("return", shown)
        return score[0]

    def whole_scale(self):
        """The screen's pixels to a field pixel, when it is a whole number
        across and down; else None."""
        w, h = self.js("const r = document.querySelector('#screen canvas').getBoundingClientRect();"
                       "return [r.width * devicePixelRatio, r.height * devicePixelRatio];")
        k = round(w / W)
        return k if abs(w - k * W) < 0.01 and abs(h - k * H) < 0.01 else None

    def on_canvas(self, x, y):
        """Whether the page shows the canvas, nothing over it, at the field's pixel (x, y)."""
        return self.js("""
            const c = document.querySelector('#screen canvas'), r = c.getBoundingClientRect();
            const e = document.elementFromPoint(r.left + (arguments[0] + 0.5) * r.width / 320,
                                                r.top + (arguments[1] + 0.5) * r.height / 240);
            return e === c;""", x, y)

    def words(self, stage):
        """What the line says in `stage`, for the controls this page shows."""
        return words(stage, self.js("""
            const has = [...document.body.classList].filter(c => c === 'keys' || c === 'touch');
            return navigator.getGamepads && [...navigator.getGamepads()].some(p => p) ? has.concat('pad') : has;"""))

    def keep(self, name):
        where = os.environ.get("SNARVEL_SCREENSHOTS")
        if where:
            os.makedirs(where, exist_ok=True)
            self.ex.screenshot(os.path.join(where, name + ".png"))


# What the page says below the field in each of the game's stages, naming
# the controls the player has: "keys", "touch" (the touch screen's buttons),
# "pad" (once the browser has shown the page one).
# ... as a desktop's keyboard, and then a pad, are named.
PAUSED_BY = {"keys": "Paused. Space goes on; Return shows the score.",
             "pad": "Paused. Space or a pad's Back goes on; Return or a pad's Start shows the score."}


def words(stage, has):
    def say(keys, touch, pad):
        names = (keys if "keys" in has else []) + ([touch] if "touch" in has else []) + \
            ([pad] if "pad" in has else [])
        return " or ".join(filter(None, [", ".join(names[:-1]), names[-1]]))
    if stage == "paused":
        return "Paused. %s goes on; %s shows the score." % (say(["Space"], "Pause", "a pad's Back"),
                                                            say(["Return"], "End", "a pad's Start"))
    if stage == "crashed":
        return "You hit your trail. %s shows the score." % say(["Return", "Space"], "End", "a pad's Start")
    return "Your score. %s leaves it." % say(["Return", "Space"], "End", "a pad's Start")


class Pace:
    """Two steps per 30 ms is 66.7 a second, never more; a busy machine
    wakes the game late, and the reference loop as late, so beside it the
    game keeps its pace (quiet 0.95 to 1.02 in each engine; one step per
    30 ms would be half, a burst far more, a stall nothing)."""

    def __init__(self, rate, beside):
        self.rate, self.beside = rate, beside
        self.earlier = []

    @staticmethod
    def taken(measured):
        """The last of several measurements, which names the ones before."""
        pace = measured[-1]
        pace.earlier = measured[:-1]
        return pace

    def steady(self):
        return self.rate < 72 and 0.7 < self.beside < 1.15

    def __str__(self):
        said = "%.1f steps a second, %.2f of the reference's" % (self.rate, self.beside)
        if self.earlier:
            said += "; measured first: " + ", ".join("%.1f, %.2f" % (p.rate, p.beside) for p in self.earlier)
        return said


def steady_pace(pace):
    return pace.steady()


@contextlib.contextmanager
def playing(site, where, suits=roomy, controls="keys", phone=None, engine="chromium", steps=0):
    """A page whose pinned first game, one that `suits`, has started (as
    checked) and taken `steps` steps; closed when done with."""
    page = Page(site, seed_for(suits), controls, phone, engine=engine)
    try:
        if check("%s: the game starts" % where, page.start()) and steps:
            wait_until(lambda: len(page.trail_now()) >= steps)
        yield page
    finally:
        page.quit()


# ---- The scenarios.

def waits_for_the_player(site, engine):
    """Nothing moves before the player's first key; a lone modifier is not
    one; the page keeps the browser's own keys; the pace after the start."""
    where = engine + ": the first key"
    page = Page(site, seed_for(roomy), engine=engine)
    try:
        check("%s: the page offers a game" % where, page.ready(), page.message())
        page.hold("shift", 0.1)
        time.sleep(6)
        f = page.field()
        check("%s: 6 s without a key, a lone Shift included: no step, the field black" % where,
              f is not None and f.count("b") == W * H, "%d white" % (f.count("w") if f else -1))
        check("%s: ... and the offer still there" % where, "to play" in page.message(), page.message())
        # Escape, the game's own key to leave, starts it like any other here.
        page.hold("escape", 0.1)
        check("%s: a key, Escape too, starts the game" % where, page.wait_for_play())
        check("%s: ... and the offer gives way" % where, wait_until(lambda: page.message() == "", 2), page.message())
        rate = page.pace(tries=2)
        check("%s: ... which then plays at two steps per 30 ms (%s)" % (where, rate), steady_pace(rate))
        page.js("""window.testDefaults = {};
                   window.addEventListener('keydown', function (e) { window.testDefaults[e.key] = e.defaultPrevented; });""")
        page.hold("tab", 0.05)
        page.hold("down", 0.1)
        defaults = page.js("return window.testDefaults;")
        check("%s: Tab keeps its own action while the game plays" % where, defaults.get("Tab") is False, defaults)
        check("%s: ... and an arrow is the game's" % where, defaults.get("ArrowDown") is True, defaults)
    finally:
        page.quit()


def play_a_whole_game(site, engine, controls, phone=None):
    """Start, a turn, a refused reversal, two held at once, pause and resume,
    the score, the hand-over offering a new game, and a second game."""
    where = engine + ", " + controls + (" on a phone" if phone else "")
    page = Page(site, seed_for(roomy), controls, phone, engine=engine)
    try:
        if not check("%s: the game starts, marker and trail on a black field" % where, page.start()):
            return
        f = page.field()
        path = trail(f, page.game)
        check("%s: ... nothing but the marker and the trail" % where,
              f.count("w") == 17 + len(path) and f.count("x") == 0, "%d white" % f.count("w"))
        check("%s: ... the head's own first pixel unpainted" % where, f.at(*page.game["head"]) == "b")
        check("%s: down turns the head" % where, page.turn("down", DOWN))
        length = len(page.trail_now())
        page.hold("up")
        wait_until(lambda: len(page.trail_now()) >= length + 15)
        check("%s: up does not turn it straight back" % where, page.heading(DOWN))
        check("%s: left turns it" % where, page.turn("left", LEFT))
        # Moving left with left and down held together, the rules chain:
        # down turns the head down, and left then turns it back left.  Were
        # the first rule to apply alone, the head would go down.
        length = len(page.trail_now())
        page.down_together("left", "down")
        wait_until(lambda: len(page.trail_now()) >= length + 20)
        page.up_together("left", "down")
        path = page.trail_now()
        check("%s: down and left held together chain back to left" % where,
              len(path) >= length + 20 and all(p[1] == path[-1][1] for p in path[length - 1:]),
              "the trail bent down")
        paused = page.pause()
        time.sleep(0.5)
        check("%s: Select pauses: the field stays still" % where, page.field() == paused)
        check("%s: ... and the line below says so, and what goes on" % where, page.message() == page.words("paused"),
              page.message())
        if controls in PAUSED_BY:
            check("%s: ... naming the player's own controls alone" % where, page.message() == PAUSED_BY[controls],
                  page.message())
        length = len(trail(paused, page.game))
        check("%s: Select again plays on" % where,
              page.hold_until("space", lambda: len(page.trail_now()) > length))
        check("%s: ... and the line is clear again" % where, wait_until(lambda: page.message() == "", 2),
              page.message())
        field = page.pause()
        page.keep("web-" + where.replace(", ", "-").replace(" ", "-"))
        frames = len(trail(field, page.game))
        score = page.score_after_start()
        check("%s: Start shows the score, the frames played (%d)" % (where, frames), score == frames, str(score))
        # Start held on after it ended the game: the wait that begins with
        # it held must not take it for a new press.
        page.down("return")
        wait_until(lambda: "over" in page.message())
        check("%s: Start on the score screen ends the game, and the page offers another" % where,
              "play again" in page.message(), page.message())
        time.sleep(0.5)
        check("%s: ... and the press that ended it, held on, starts nothing" % where,
              "play again" in page.message(), page.message())
        page.up("return")
        length = len(str(score))
        check("%s: ... below the field: the score's digits stay in sight" % where,
              read_score(page.field()) == score
              and all(page.on_canvas(160 - 4 * length + x, 114 + y) for x in range(0, 8 * length, 2)
                      for y in (0, 6, 11)))
        page.keep("web-over-" + where.replace(", ", "-").replace(" ", "-"))
        page.game = None
        time.sleep(0.3)
        page.begin()
        check("%s: ... and a second game plays" % where,
              page.wait_for_play() and wait_until(lambda: len(page.trail_now()) > 20))
    finally:
        page.quit()


def reach_a_target(site, engine):
    where = engine + ": a target"
    with playing(site, where, suits=on_course, engine=engine) as page:
        g = page.game
        states = list(run_straight(g, 250))
        after = states[-1][1]
        check("%s: reached on the head's own course, the next marker where rand() puts it" % where,
              wait_until(lambda: marker_at(page.field(), *after), 10))
        f = page.pause()
        white = {(x, y) for y in range(H) for x in range(W) if f.at(x, y) == "w"}
        # The field as the game should have drawn it after some frame: the
        # 33x33 square round the target wiped, the new marker drawn, a
        # pixel a frame, and nothing else.
        frame = next((n for n, (w, _, _, _) in enumerate(states) if w == white), None)
        check("%s: the field is exactly the game's after a frame past the target" % where,
              frame is not None and states[frame][1] == after and f.count("x") == 0)
        score = page.score_after_start()
        want = states[frame][2] if frame is not None else -1
        check("%s: the score is the frames played and 1000 (%d)" % (where, score), score == want and score > 1000,
              "want %d" % want)


def crash_and_wait(site, engine):
    where = engine + ": a crash"
    with playing(site, where, engine=engine, steps=80) as page:
        page.turn("down", DOWN)
        page.turn("left", LEFT)
        check("%s: into the trail, the field stays as it was" % where, page.hold_until("up", page.stays_still))
        field = page.field()
        time.sleep(0.5)
        check("%s: ... waiting, not showing the score" % where, page.field() == field)
        check("%s: ... the line below says the head crashed, and what shows the score" % where,
              page.message() == page.words("crashed"), page.message())
        page.another_tab(1)
        check("%s: ... and still says it after another tab, the field as it was" % where,
              page.message() == page.words("crashed") and page.field() == field, page.message())
        check("%s: Start then shows the score" % where, page.score_after_start() >= 0)
        check("%s: ... and the line says what leaves it" % where, page.message() == page.words("score"), page.message())
        page.hold_until("escape", lambda: "over" in page.message())
        check("%s: Escape on the score screen ends the game" % where, "play again" in page.message())


def looking_away(site, engine):
    """Another tab in front for 2 s: the game stands still, and stays so on
    return until the player presses something; then plays on at its pace."""
    where = engine + ": another tab in front"
    with playing(site, where, engine=engine, steps=20) as page:
        page.another_tab(2)
        f = page.field()
        length = len(trail(f, page.game))
        time.sleep(1.5)
        check("%s: no step while away, nor after coming back" % where, page.field() == f,
              "%d steps" % (len(page.trail_now()) - length))
        check("%s: ... and the page says how to go on" % where, "go on" in page.message(), page.message())
        check("%s: ... the game is still on: it crashed into nothing" % where, read_score(f) < 0 and length >= 20)
        page.begin()
        check("%s: a key goes on" % where, wait_until(lambda: len(page.trail_now()) > length, 3))
        rate = page.pace()
        check("%s: ... at the game's pace, with no burst (%s)" % (where, rate), steady_pace(rate))
    where = engine + ": Escape after another tab"
    with playing(site, where, engine=engine, steps=20) as page:
        page.another_tab(1)
        check("%s: the page says how to go on" % where, "go on" in page.message(), page.message())
        page.hold("escape", 0.1)
        check("%s: Escape leaves at once, as ever" % where, wait_until(lambda: "over" in page.message(), 3),
              page.message())
        # At the offer of another game, Escape is a key like any other: it
        # starts the game, and is not taken for the game's own Escape.
        page.game = None
        time.sleep(0.3)
        page.hold("escape", 0.1)
        check("%s: ... and at the offer of another game, Escape starts one that plays" % where,
              page.wait_for_play() and wait_until(lambda: len(page.trail_now()) > 20, 5)
              and "over" not in page.message(), page.message())


def each_sign_of_looking_away(site, engine):
    """Each thing an engine may say when the player looks away holds the
    game: a blur, a pagehide, a freeze.  (WebKit's MiniBrowser with no
    window manager says nothing at all when the test opens another tab: it
    keeps the game's tab in front, as a screenshot shows, so the game
    rightly plays on there.)"""
    for target, event in (("window", "blur"), ("window", "pagehide"), ("document", "freeze")):
        where = "%s: a %s" % (engine, event)
        with playing(site, where, engine=engine, steps=10) as page:
            page.js("%s.dispatchEvent(new Event('%s'));" % (target, event))
            f = page.field()
            time.sleep(0.5)
            check("%s: holds the game, and the page says how to go on" % where,
                  page.field() == f and "go on" in page.message(), page.message())
            length = len(trail(f, page.game))
            page.begin()
            check("%s: ... until a key" % where, wait_until(lambda: len(page.trail_now()) > length, 3))


# A press the game has had no frame to take yet, and the page looking away
# at once, in one go: a key's down (the page's own handler, as the key's
# code), or a pad's button held and let go of again.
PRESS_AS_THE_PAGE_HIDES = {
    "keys": """const e = new KeyboardEvent('keydown', {key: 'ArrowDown', code: 'ArrowDown', bubbles: true});
               Object.defineProperty(e, 'keyCode', {value: 40});
               document.dispatchEvent(e);
               window.dispatchEvent(new Event('blur'));""",
    "pad": """testPad.set(13, true);
              window.dispatchEvent(new Event('blur'));
              testPad.set(13, false);""",
}


def held_as_the_page_hid(site, engine):
    """A key or a pad's button pressed as the page looked away, before the
    game had a frame to take it: the game takes the press when the player
    comes back, and nothing stays held.  (A direction held for good would
    turn the head back to it at the next press of any button: the end of a
    pause is one.)"""
    for controls in ("keys", "pad"):
        where = "%s: %s pressed as the page looked away" % (engine, "a key" if controls == "keys" else "a pad's d-pad")
        with playing(site, where, controls=controls, engine=engine, steps=20) as page:
            page.js(PRESS_AS_THE_PAGE_HIDES[controls])
            check("%s: the page holds the game" % where, "go on" in page.message(), page.message())
            page.controls = "keys"
            page.begin()
            check("%s: coming back, the game takes the press: the head turns down" % where,
                  wait_until(lambda: page.heading(DOWN), 3))
            check("%s: ... then left turns it left" % where, page.turn("left", LEFT))
            page.pause()
            length = len(page.trail_now())
            page.hold_until("space", lambda: len(page.trail_now()) > length + 10)
            check("%s: ... and nothing stays held: after a pause it still heads left" % where, page.heading(LEFT))


def keys_left_to_the_browser(site, engine):
    """The browser's shortcuts are never the game's, even on its keys; a key
    the game takes never scrolls, nor presses a focused button or link."""
    where = engine + ": the browser's keys"
    with playing(site, where, engine=engine, steps=20) as page:
        page.js("""window.testDefaults = {};
                   window.testUps = {};
                   window.addEventListener('keydown', function (e) {
                     window.testDefaults[(e.ctrlKey ? 'Ctrl+' : '') + (e.altKey ? 'Alt+' : '')
                                         + (e.metaKey ? 'Meta+' : '') + e.key] = e.defaultPrevented;
                   });
                   window.addEventListener('keyup', function (e) {
                     window.testUps[e.key] = e.defaultPrevented;
                   });""")
        length = len(page.trail_now())
        # Cmd (Meta) where the engine's driver gives a key with it held.
        modifiers = ("control", "alt") + (("meta",) if "meta" in page.ex.can else ())
        for modifier in modifiers:
            page.key(modifier, True)
            page.hold("down", 0.1)
            page.key(modifier, False)
        time.sleep(0.3)
        defaults = page.js("return window.testDefaults;")
        check("%s: %s with an arrow (Alt+Left is Back) are left to the browser" % (
              where, " and ".join({"control": "Ctrl", "alt": "Alt", "meta": "Cmd"}[m] for m in modifiers)),
              all(defaults.get(prefix + "+ArrowDown") is False
                  for prefix in ("Ctrl", "Alt", "Meta")[:len(modifiers)]), defaults)
        check("%s: ... and never reach the game: the head goes on straight" % where,
              len(page.trail_now()) > length and page.heading(RIGHT))
        page.hold("down", 0.1)
        check("%s: a game key's key-up is the page's too, as its key-down was" % where,
              wait_until(lambda: page.js("return window.testUps['ArrowDown'];") is True, 2),
              page.js("return window.testUps;"))
        # A focused link: Return, which the game takes, must not follow it.
        page.js("document.querySelector('#about a').focus();")
        score = page.score_after_start()
        check("%s: Return on a focused link shows the score, and the page stays" % where,
              score >= 0 and page.js("return location.pathname;").endswith("index.html"),
              page.js("return location.href;"))
        check("%s: ... and Space has scrolled nothing" % where,
              page.js("return window.scrollY + document.scrollingElement.scrollTop;") == 0)


def the_stick(site, engine):
    """A pad's left stick steers as its d-pad does."""
    where = engine + ": a pad's stick"
    with playing(site, where, controls="pad", engine=engine, steps=20) as page:
        page.js("testPad.axis(1, 1)")
        check("%s: pushed down, it turns the head down" % where, wait_until(lambda: page.heading(DOWN), 3))
        page.js("testPad.axis(1, 0)")
        page.js("testPad.axis(0, -1)")
        check("%s: pushed left, left" % where, wait_until(lambda: page.heading(LEFT), 3))
        page.js("testPad.axis(0, 0)")


def clock_stepped_back(site, engine):
    """The system's clock set 3 s back mid-game: the game does not notice."""
    where = engine + ": the wall clock set back"
    with playing(site, where, engine=engine, steps=10) as page:
        page.js("window.testClockStep = -3000;")
        rate = page.pace()
        check("%s: 3 s back, play goes on at its pace (%s)" % (where, rate), steady_pace(rate))


def a_new_pad(site, engine):
    """A pad the browser shows only at its first press, during a game: that
    press, 0.1 s on the d-pad, turns the head."""
    where = engine + ": a new pad"
    page = Page(site, seed_for(roomy), "pad", engine=engine)
    try:
        page.controls = "keys"
        check("%s: the game starts with a key" % where, page.start())
        wait_until(lambda: len(page.trail_now()) >= 10)
        page.controls = "pad"
        page.hold("down", 0.1)
        check("%s: its first press, 0.1 s of the d-pad, turns the head" % where,
              wait_until(lambda: page.heading(DOWN), 2))
        page.js("testPad.unplug()")
        length = len(page.trail_now())
        check("%s: unplugged mid-game, the game plays on" % where,
              wait_until(lambda: len(page.trail_now()) > length + 20, 3) and page.heading(DOWN))
    finally:
        page.quit()


def auto_repeat(site, engine):
    """A held key's auto-repeats never reach the game: Space pauses once and
    stays paused; Return shows the score and does not pass it."""
    where = engine + ": auto-repeat"
    with playing(site, where, engine=engine, steps=10) as page:
        page.key("space", True)
        lengths = []
        for _ in range(10):
            time.sleep(0.04)
            page.key("space", True, repeat=True)
            lengths.append(len(page.trail_now()))
        time.sleep(0.3)
        lengths.append(len(page.trail_now()))
        page.key("space", False)
        time.sleep(0.5)
        lengths.append(len(page.trail_now()))
        check("%s: Space held with ten repeats pauses once, and the game stays paused" % where,
              lengths[1:] == [lengths[1]] * (len(lengths) - 1), lengths)
        page.key("return", True)
        for _ in range(10):
            time.sleep(0.04)
            page.key("return", True, repeat=True)
        time.sleep(0.3)
        page.key("return", False)
        time.sleep(0.5)
        check("%s: Return held with ten repeats shows the score, and stays on it" % where,
              read_score(page.field()) >= 0 and "over" not in page.message(), page.message())


def rolling_touch(site, engine):
    """A thumb rolling from the d-pad's up to its left, never lifted, turns
    the head up and then left."""
    where = engine + ": a rolling thumb"
    with playing(site, where, controls="touch", phone=(390, 844), engine=engine, steps=10) as page:
        page.touch("touchStart", *page.centre(".up"))
        check("%s: up turns the head" % where, wait_until(lambda: page.heading(UP), 3))
        wait_until(lambda: len(page.trail_now()) >= 25)
        x, y = page.centre(".left")
        page.touch("touchMove", x, y)
        check("%s: rolled onto left, the same touch turns it left" % where, wait_until(lambda: page.heading(LEFT), 3))
        page.touch("touchEnd")


def short_taps(site, engine):
    """A tap of 30 ms is a press, though the browser may hold the page's
    timers back for longer while a finger is down: on Pause it pauses and
    then goes on, on the d-pad it turns."""
    where = engine + ": 30 ms taps on a phone"
    with playing(site, where, controls="touch", phone=(390, 844), engine=engine, steps=10) as page:
        def tap(control):
            page.touch("touchStart", *page.centre(TOUCH[control]))
            time.sleep(0.03)
            page.touch("touchEnd")

        for n in range(2):
            tap("space")
            check("%s: Pause pauses (%s)" % (where, "again" if n else "first"),
                  wait_until(lambda: page.message() == page.words("paused"), 2) and page.stays_still(),
                  page.message())
            length = len(page.trail_now())
            tap("space")
            check("%s: ... and goes on" % where, wait_until(lambda: len(page.trail_now()) > length, 2),
                  page.message())
        for control, d in (("down", DOWN), ("left", LEFT), ("down", DOWN)):
            tap(control)
            check("%s: %s turns the head" % (where, control), wait_until(lambda: page.heading(d), 2))


def frozen_page(site, engine):
    """A page the browser freezes, as it freezes a hidden one, stands still,
    and waits for the player when it thaws."""
    where = engine + ": a frozen page"
    with playing(site, where, engine=engine, steps=10) as page:
        page.ex.freeze(True)
        time.sleep(2)
        page.ex.freeze(False)
        f = page.field()
        length = len(trail(f, page.game))
        time.sleep(1)
        check("%s: thawed, it stays where it stopped" % where, page.field() == f)
        check("%s: ... and says how to go on" % where, "go on" in page.message(), page.message())
        page.begin()
        check("%s: a key goes on" % where, wait_until(lambda: len(page.trail_now()) > length, 3))
        rate = page.pace(1)
        check("%s: ... at the game's pace, no faster (%s)" % (where, rate), steady_pace(rate))


def resized(site, engine):
    """The window resized mid-game: the field follows, the game goes on."""
    where = engine + ": a resize"
    with playing(site, where, engine=engine, steps=10) as page:
        page.ex.resize(700, 600)
        rate = page.pace(tries=2)
        box = page.js("const r = document.querySelector('#screen').getBoundingClientRect(); return [r.width, r.height];")
        check("%s: the game plays on at its pace (%s)" % (where, rate),
              steady_pace(rate) and page.message() == "")
        check("%s: ... in a field fitted to the window, still 4:3" % where,
              box[0] < 700 and abs(box[0] * 3 - box[1] * 4) <= 4, box)
        page.ex.resize(1400, 1100)
        check("%s: ... in a larger one, by a whole number of the screen's pixels" % where,
              wait_until(lambda: (page.whole_scale() or 0) >= 2, 3), box)
        page.ex.resize(560, 420)
        fitted = lambda box: 0 < box[0] < 2 * W and abs(box[0] * 3 - box[1] * 4) <= 4
        box = settled(lambda: page.js("const r = document.querySelector('#screen').getBoundingClientRect();"
                                      "return [r.width, r.height];"), fitted)
        check("%s: where not two screen pixels a field pixel fit, as large as fits, still 4:3" % where,
              fitted(box), box)


def a_key_while_loading(site, engine):
    """A key pressed while the game still loads: the game starts once it
    has loaded, and the key is not lost."""
    where = engine + ": a key while loading"
    slow = """
(function () {
  for (const name of ["instantiateStreaming", "instantiate"]) {
    const real = WebAssembly[name];
    WebAssembly[name] = function () {
      const args = arguments;
      return new Promise(function (resolve) { setTimeout(resolve, 1500); }).then(function () {
        return real.apply(WebAssembly, args);
      });
    };
  }
})();
"""
    page = Page(site, seed_for(roomy), before=slow, engine=engine)
    try:
        check("%s: the page says it is loading" % where, wait_until(lambda: "Loading" in page.message(), 5),
              page.message())
        page.begin()
        check("%s: the game starts when it has loaded, with no other key" % where, page.wait_for_play())
    finally:
        page.quit()


def away_from_the_score(site, engine):
    """Another tab in front while the game is paused, and while the score
    screen waits: the game waits for the player anyway, so nothing is held
    and the line stays what it was; the player's next press is the game's.
    In the next game, play is held, and the line after coming back is
    play's again at the press that goes on."""
    where = engine + ": another tab in front of the pause"
    with playing(site, where, engine=engine, steps=10) as page:
        paused = page.pause()
        page.another_tab(1)
        check("%s: on coming back, the line still says the game is paused, and what goes on" % where,
              page.message() == page.words("paused"), page.message())
        length = len(trail(paused, page.game))
        check("%s: ... and Space goes on at once: no press is the page's" % where,
              page.hold_until("space", lambda: len(page.trail_now()) > length), page.message())
        where = engine + ": another tab in front of the score"
        score = page.score_after_start()
        page.another_tab(1)
        check("%s: the score is still there, and the line still says what leaves it" % where,
              read_score(page.field()) == score and page.message() == page.words("score"), page.message())
        page.hold_until("return", lambda: "over" in page.message())
        check("%s: Return then leaves it at once" % where, "play again" in page.message(), page.message())
        page.game = None
        time.sleep(0.3)
        page.begin()
        length = 20
        if check("%s: ... and the next game plays" % where,
                 page.wait_for_play() and wait_until(lambda: len(page.trail_now()) > length, 5)):
            page.another_tab(1)
            check("%s: ... and is held while the player looks away" % where, "go on" in page.message(),
                  page.message())
            page.hold("s", 0.1)
            check("%s: ... where the press that goes on brings back play's line: empty" % where,
                  wait_until(lambda: page.message() == "", 2), page.message())


def a_coloured_sheet(site, engine):
    """The page built with a coloured digit sheet: the score screen shows
    each digit's cell in the colours the file gives it."""
    where = engine + ": a coloured sheet"
    with playing(site, where, engine=engine, steps=30) as page:
        frames = len(trail(page.pause(), page.game))
        page.hold_until("return", lambda: page.field().count("w") > 300 * 200)
        text = str(frames)
        x0 = 160 - 4 * len(text)
        spots = [(x0 + 8 * i + 4, y) for i in range(len(text)) for y in (116, 123)]
        want = [list(coloured_cell(int(c), top)) for c in text for top in (True, False)]
        got = settled(lambda: page.js(READ_COLOURS, spots), lambda colours: colours == want)
        check("%s: the score (%s) in the sheet's own colours, top and bottom of every cell" % (where, text),
              got == want, "got %s, want %s" % (got, want))


def phone_layout(site, engine):
    for name, size in (("portrait", (390, 844)), ("landscape", (844, 390))):
        page = Page(site, None, "touch", size, engine=engine)
        try:
            page.ready()
            boxes = page.js("""
                const box = e => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
                const shown = e => e.getClientRects().length > 0;
                return { field: box(document.querySelector('#screen')),
                         controls: [document.querySelector('#dpad'), ...document.querySelectorAll('#menu button')].map(box),
                         message: box(document.querySelector('#message')),
                         labels: [...document.querySelectorAll('#menu button')].map(b => b.textContent),
                         help: shown(document.querySelector('#touch-help')),
                         view: [window.innerWidth, window.innerHeight] };""")
            fx0, fy0, fx1, fy1 = boxes["field"]
            vw, vh = boxes["view"]
            on_screen = lambda b: 0 <= b[0] and 0 <= b[1] and b[2] <= vw + 0.5 and b[3] <= vh + 0.5
            apart = lambda b: b[2] <= fx0 or b[0] >= fx1 or b[3] <= fy0 or b[1] >= fy1
            check(engine + ", phone, %s: the field keeps its 4:3" % name, abs((fx1 - fx0) * 3 - (fy1 - fy0) * 4) <= 4)
            check(engine + ", phone, %s: the field, the line below it and the controls lie on the screen" % name,
                  all(on_screen(b) for b in boxes["controls"] + [boxes["field"], boxes["message"]]))
            check(engine + ", phone, %s: nothing covers the field" % name,
                  all(apart(b) for b in boxes["controls"] + [boxes["message"]]))
            check(engine + ", phone, %s: every control is a thumb's size (48 px or more)" % name,
                  all(b[2] - b[0] >= 48 and b[3] - b[1] >= 48 for b in boxes["controls"]))
            check(engine + ", phone, %s: the field takes most of what is left" % name,
                  (fx1 - fx0) >= 0.5 * vw or (fy1 - fy0) >= 0.5 * vh)
            check(engine + ", phone, %s: the buttons say what they do, and the help shows" % name,
                  boxes["labels"] == ["Pause", "End"] and boxes["help"], boxes)
            page.keep("web-phone-" + name)
        finally:
            page.quit()


def the_page_itself(site, engine):
    """What the page is before a game: a labelled field, zoom allowed."""
    page = Page(site, None, engine=engine)
    try:
        page.ready()
        got = page.js("""
            const c = document.querySelector('#screen canvas');
            return { role: c.getAttribute('role'), label: c.getAttribute('aria-label'),
                     viewport: document.querySelector('meta[name=viewport]').content };""")
        check("%s: the field has a role and a label" % engine, got["role"] == "img" and got["label"], got)
        check("%s: the page may be zoomed" % engine, "user-scalable" not in got["viewport"], got)
        page.ex.resize(1400, 1100)

        # The scale, and the largest that fits: at least what fits in the
        # window with the line below it and 100 of its pixels to spare either
        # way, for the page's margins.  Read until the page has laid itself
        # out again for the new size.
        def scale_and_room():
            room = page.js("return [innerWidth * devicePixelRatio, (innerHeight - "
                           "document.getElementById('message').offsetHeight) * devicePixelRatio];")
            return page.whole_scale(), room, int(min((room[0] - 100) // W, (room[1] - 100) // H))
        k, room, fits = settled(scale_and_room, lambda got: got[0] is not None and got[0] >= got[2])
        check("%s: in a large window, the field is scaled by a whole number of the screen's pixels (%s)" % (engine, k),
              k is not None and k >= 2, k)
        check("%s: ... the largest whole number that fits (%s in %dx%d, where %d fits with room to spare)"
              % (engine, k, room[0], room[1], fits), k is not None and k >= fits, room)
        check("%s: the page names its version" % engine,
              re.match(r"Snarvel \d+\.\d+\.\d+ ", page.js("return document.getElementById('about').textContent;")),
              page.js("return document.getElementById('about').textContent;"))
    finally:
        page.quit()


def cannot_run(site, engine):
    page = Page(site, None, before="delete window.WebAssembly;", engine=engine)
    try:
        said = wait_until(lambda: "cannot run" in page.message() and page.message(), 10)
        check(engine + ": without WebAssembly the page says so", "does not run WebAssembly" in (said or ""), said)
    finally:
        page.quit()
    page = Page(site, None, before="WebAssembly.instantiate = WebAssembly.instantiateStreaming ="
                                   " function () { return Promise.reject(new Error('refused')); };", engine=engine)
    try:
        said = wait_until(lambda: "cannot run" in page.message() and page.message(), 10)
        check(engine + ": a game whose WebAssembly fails to start is said not to run", "cannot run" in (said or ""), said)
    finally:
        page.quit()


def opened_from_disk(site, engine):
    """The page's folder opened from disk, as a player double-clicks its
    index.html: it plays as it does served."""
    where = engine + ": opened from disk"
    page = Page("file://" + os.path.join(site.root, "index.html"), engine=engine)
    try:
        check("%s: the page offers a game" % where, page.ready(), page.message())
        page.hold("s", 0.1)
        check("%s: a key starts it, and the trail grows" % where,
              wait_until(lambda: page.field().count("w") > 17 + 30, 5))
    finally:
        page.quit()


def played_from_an_archive(archive):
    """The web archive unzipped into a sub-folder of a plain web server."""
    import zipfile
    where = "the web archive in a sub-folder of a plain web server"
    root = tempfile.TemporaryDirectory()
    games = os.path.join(root.name, "games")
    with zipfile.ZipFile(archive) as z:
        z.extractall(games)
        top = z.namelist()[0].split("/")[0]
    check("%s: the archive holds one folder, with the page in it" % where,
          os.path.isfile(os.path.join(games, top, "index.html")), os.listdir(games))
    server = subprocess.Popen([sys.executable, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                               "--directory", root.name], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    page = None
    try:
        # "Serving HTTP on 127.0.0.1 port N (http://127.0.0.1:N/) ..."
        port = server.stdout.readline().decode().split(" port ")[1].split()[0]
        page = Page("http://127.0.0.1:%s/games/%s/" % (port, top))
        check("%s: the page offers a game" % where, page.ready(), page.message())
        f = page.field()
        check("%s: ... with nothing moving before a key" % where, f is not None and f.count("w") == 0)
        page.hold("s", 0.1)
        check("%s: a key starts it" % where, wait_until(lambda: page.field().count("w") > 17, 5))
        grown = page.field().count("w")
        check("%s: ... and the trail grows" % where, wait_until(lambda: page.field().count("w") > grown + 30, 3))
    finally:
        if page:
            page.quit()
        server.terminate()
        server.wait()
        root.cleanup()


# Every scenario, with what it needs of an engine beyond keys, pads and
# its page's script (engines.py), and why an engine without that cannot
# be driven through it.
NEEDS = {
    "repeat": "its driver cannot send a key's auto-repeats",
    "touch": "its driver cannot give the page a touch screen",
    "freeze": "its driver cannot freeze a page",
    "phone": "its driver cannot give the page a phone's screen",
}
SCENARIOS = [
    (waits_for_the_player, ()),
    (functools.partial(play_a_whole_game, controls="keys"), ()),
    (functools.partial(play_a_whole_game, controls="pad"), ()),
    (functools.partial(play_a_whole_game, controls="touch", phone=(390, 844)), ("touch", "phone")),
    (reach_a_target, ()),
    (crash_and_wait, ()),
    (looking_away, ()),
    (each_sign_of_looking_away, ()),
    (held_as_the_page_hid, ()),
    (keys_left_to_the_browser, ()),
    (the_stick, ()),
    (clock_stepped_back, ()),
    (a_new_pad, ()),
    (the_page_itself, ()),
    (resized, ()),
    (a_key_while_loading, ()),
    (away_from_the_score, ()),
    (cannot_run, ()),
    (opened_from_disk, ()),
    (auto_repeat, ("repeat",)),
    (rolling_touch, ("touch", "phone")),
    (short_taps, ("touch", "phone")),
    (frozen_page, ("freeze",)),
    (phone_layout, ("phone",)),
]


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--archive":
        played_from_an_archive(os.path.abspath(sys.argv[2]))
        engines.quit_all()
        done()
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    chosen = sys.argv[2:] or ENGINES
    site = Site(os.path.abspath(sys.argv[1]))
    # The same page, built with a coloured sheet.
    coloured_dir = tempfile.TemporaryDirectory()
    with open(os.path.join(coloured_dir.name, "digits.bmp"), "wb") as f:
        f.write(coloured_sheet())
    subprocess.run(["bash", os.path.join(ROOT, "web", "build.sh"), os.path.join(coloured_dir.name, "site")],
                   env=dict(os.environ, SNARVEL_WEB_SHEET=os.path.join(coloured_dir.name, "digits.bmp")),
                   check=True, stdout=subprocess.DEVNULL)
    coloured = Site(os.path.join(coloured_dir.name, "site"))
    summary = []
    try:
        for engine in chosen:
            can = engines.ENGINES[engine].can
            before = (checks.passed, checks.failed)
            not_driven = []
            for scenario, needs in SCENARIOS + [(lambda _, e: a_coloured_sheet(coloured, e), ())]:
                lacking = [n for n in needs if n not in can]
                if lacking:
                    name = getattr(scenario, "func", scenario).__name__.replace("_", " ")
                    if isinstance(scenario, functools.partial):
                        name += " with " + scenario.keywords["controls"]
                    not_driven.append("%s (%s)" % (name, NEEDS[lacking[0]]))
                    continue
                scenario(site, engine)
            engines.quit_all()
            summary.append("%s: %d passed, %d failed%s" % (
                engine, checks.passed - before[0], checks.failed - before[1],
                "; not driven through: " + ", ".join(not_driven) if not_driven else ""))
    finally:
        engines.quit_all()
        site.shutdown()
        coloured.shutdown()
        coloured_dir.cleanup()
    for line in summary:
        print(line)
    done()


if __name__ == "__main__":
    main()
