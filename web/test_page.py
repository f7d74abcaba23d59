#!/usr/bin/python3
"""Plays the browser's Snarvel in a real, headless Chromium.

Usage: web/test_page.py SITE_DIR

The page is served from SITE_DIR on 127.0.0.1 and driven through Selenium
and the DevTools protocol: real key events, a scripted standard gamepad
standing in for navigator.getGamepads, and touches on the on-screen
controls of a phone-sized page.  The field is read from the game's canvas
with getImageData and checked as the desktop's X tests check the screen.

The first game is pinned: the page's clock (time() reads Date.now) starts
at a chosen second, and the game's random numbers are those of Emscripten's
C library (musl's rand), worked out here.

SNARVEL_SCREENSHOTS=DIR keeps screenshots of the page, desktop and phone.
Every check prints ok or FAILED; the last line counts them.
"""
import base64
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

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

W, H = 320, 240
LEFT, RIGHT, UP, DOWN = 0, 1, 2, 3
STEP = [(-1, 0), (1, 0), (0, -1), (0, 1)]
MARKER = ["#####", ".###.", "..#..", ".###.", "#####"]
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KEYS = {"up": (38, "ArrowUp"), "down": (40, "ArrowDown"), "left": (37, "ArrowLeft"),
        "right": (39, "ArrowRight"), "space": (32, " "), "return": (13, "Enter"), "escape": (27, "Escape")}
# The standard gamepad's buttons for the same controls.
PAD = {"up": 12, "down": 13, "left": 14, "right": 15, "space": 8, "return": 9}
TOUCH = {"up": ".up", "down": ".down", "left": ".left", "right": ".right",
         "space": "#menu button[data-key='32']", "return": "#menu button[data-key='13']"}

passed = failed = 0


def check(name, ok, detail=""):
    global passed, failed
    if ok:
        passed += 1
        print("ok: " + name, flush=True)
    else:
        failed += 1
        print("FAILED: " + name + (" (" + detail + ")" if detail else ""), flush=True)
    return ok


def wait_until(cond, seconds=10, every=0.02):
    deadline = time.monotonic() + seconds
    while True:
        value = cond()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(every)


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


def marker_pixels(cx, cy):
    return {(cx - 2 + col, cy - 2 + row) for row in range(5) for col in range(5) if MARKER[row][col] == "#"}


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
    (hx, hy), (tx, ty) = g["head"], g["target"]
    return g["direction"] == RIGHT and 30 <= hx <= 90 and 70 <= hy <= 130 and (ty < hy - 50 or ty > hy + 90)


def on_course(g):
    """Reaches its target on its own within 150 frames, and the next one not soon after."""
    targets = [t for _, t, _, how in run_straight(g, 250) if how == "playing"]
    return len(targets) == 250 and targets[0] == g["target"] and targets[150] != g["target"] \
        and len(set(targets)) == 2


def seed_for(suits, both=True, start=1767225600):
    """A second whose game suits, and, with `both`, so does the next one's:
    the clock is pinned at the moment the page creates the game, but a slow
    machine could take a second to come to the game's time()."""
    t = start
    while not (suits(first_game(t)) and (not both or suits(first_game(t + 1)))):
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
    return all(f.at(cx - 2 + col, cy - 2 + row) == ("w" if MARKER[row][col] == "#" else "b")
               for row in range(5) for col in range(5))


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
    for length in range(1, 11):
        x0 = 160 - 4 * length
        value, ok = 0, True
        for i in range(length):
            digits = [d for d in range(10)
                      if all(f.at(x0 + 8 * i + x, 114 + y) == SHEET[y][8 * d + x] for y in range(12) for x in range(8))]
            if not digits:
                ok = False
                break
            value = value * 10 + digits[0]
        if ok and all(f.at(x, y) == "w" for y in range(H) for x in range(W)
                      if not (x0 <= x < x0 + 8 * length and 114 <= y < 126)):
            return value
    return -1


# ---- The page in Chromium.

# The page's clock starts at the given second the moment the game's
# WebAssembly is ready, just before its main() asks the time for its seed,
# and runs on at its own pace.  (Counted from when the page asks for the
# game, fetching and compiling it on a busy machine took the clock past the
# next second.)
PIN_CLOCK = """
(function () {
  const start = %d * 1000, real = Date.now.bind(Date);
  let began = real();
  Date.now = function () { return start + (real() - began); };
  for (const name of ["instantiateStreaming", "instantiate"]) {
    const instantiate = WebAssembly[name];
    WebAssembly[name] = function () {
      return instantiate.apply(this, arguments).then(function (ready) { began = real(); return ready; });
    };
  }
})();
"""

# A standard gamepad the test holds the buttons of, in place of the
# browser's own list of pads.
FAKE_PAD = """
(function () {
  const buttons = [];
  for (let i = 0; i < 17; i++) buttons.push({ pressed: false, touched: false, value: 0 });
  const pad = { id: "Snarvel's test pad", index: 0, connected: true, mapping: "standard",
                axes: [0, 0, 0, 0], buttons: buttons, timestamp: 1 };
  window.testPad = {
    set: function (i, down) { buttons[i].pressed = down; buttons[i].value = down ? 1 : 0; pad.timestamp++; },
    axis: function (i, v) { pad.axes[i] = v; pad.timestamp++; },
  };
  navigator.getGamepads = function () { return [pad]; };
})();
"""

READ_FIELD = """
const c = document.querySelector('#screen canvas');
if (!c) return null;
const d = c.getContext('2d').getImageData(0, 0, 320, 240).data;
const out = new Array(76800);
for (let i = 0, j = 0; j < 76800; i += 4, j++) {
  const r = d[i], g = d[i + 1], b = d[i + 2];
  out[j] = r === 255 && g === 255 && b === 255 ? 'w' : r === 0 && g === 0 && b === 0 ? 'b' : 'x';
}
return out.join('');
"""


class Page:
    """One Chromium on the page, with its first game pinned to `seed`."""

    def __init__(self, url, seed, controls="keys", phone=None, before=None):
        options = Options()
        for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                    "--disable-background-timer-throttling", "--window-size=1024,768"):
            options.add_argument(arg)
        self.profile = tempfile.TemporaryDirectory()
        options.add_argument("--user-data-dir=" + self.profile.name)
        options.binary_location = "/usr/bin/chromium"
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.controls = controls
        if phone:
            w, h = phone
            self.cdp("Emulation.setDeviceMetricsOverride",
                     {"width": w, "height": h, "deviceScaleFactor": 3, "mobile": True})
            self.cdp("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        if seed is not None:
            self.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": PIN_CLOCK % seed})
        if controls == "pad":
            self.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": FAKE_PAD})
        if before:
            self.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": before})
        self.seed = seed
        self.game = None
        self.driver.get(url)

    def cdp(self, command, args):
        return self.driver.execute_cdp_cmd(command, args)

    def quit(self):
        self.driver.quit()
        self.profile.cleanup()

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def field(self):
        text = self.js(READ_FIELD)
        return Field(text) if text else None

    def message(self):
        return self.js("const m = document.getElementById('message');"
                       "return m.hidden ? '' : m.textContent;")

    # -- Controls, pressed as the chosen kind: keys, a gamepad, or touches.

    def down(self, control):
        if self.controls == "pad":
            self.js("testPad.set(arguments[0], true)", PAD[control])
        elif self.controls == "touch" and control in TOUCH:
            x, y = self.centre(control)
            self.cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        else:
            code, key = KEYS[control]
            self.cdp("Input.dispatchKeyEvent", {"type": "rawKeyDown", "windowsVirtualKeyCode": code,
                                                "key": key, "code": key})

    def up(self, control):
        if self.controls == "pad":
            self.js("testPad.set(arguments[0], false)", PAD[control])
        elif self.controls == "touch" and control in TOUCH:
            self.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        else:
            code, key = KEYS[control]
            self.cdp("Input.dispatchKeyEvent", {"type": "keyUp", "windowsVirtualKeyCode": code,
                                                "key": key, "code": key})
        time.sleep(0.06)    # a gap before the same control goes down again

    def down_together(self, *controls):
        if self.controls == "pad":
            self.js("for (const b of arguments[0]) testPad.set(b, true)", [PAD[c] for c in controls])
        elif self.controls == "touch":
            self.cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [
                {"x": x, "y": y, "id": i} for i, (x, y) in enumerate(self.centre(c) for c in controls)]})
        else:
            for c in controls:
                self.down(c)

    def up_together(self, *controls):
        if self.controls == "pad":
            self.js("for (const b of arguments[0]) testPad.set(b, false)", [PAD[c] for c in controls])
        elif self.controls == "touch":
            self.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        else:
            for c in controls:
                self.up(c)
        time.sleep(0.06)

    def centre(self, control):
        return self.js("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                       "return [r.left + r.width / 2, r.top + r.height / 2];", TOUCH[control])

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

    def wait_for_play(self):
        candidates = [first_game(self.seed), first_game(self.seed + 1)]

        def started():
            f = self.field()
            for g in candidates:
                if f and marker_at(f, *g["target"]) and f.at(*step(g["head"], g["direction"])) == "w":
                    self.game = g
                    return True
            return False
        return wait_until(started, 20)

    def trail_now(self):
        return trail(self.field(), self.game)

    def heading(self, d):
        return last_heading(self.trail_now()) == d

    def stays_still(self):
        first = self.field()
        for _ in range(5):
            time.sleep(0.1)
            if self.field() != first:
                return False
        return True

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

    def keep(self, name):
        where = os.environ.get("SNARVEL_SCREENSHOTS")
        if where:
            self.driver.save_screenshot(os.path.join(where, name + ".png"))


# ---- The scenarios.

def play_a_whole_game(url, controls, phone=None):
    """Start, a turn, a refused reversal, two held at once, pause and resume,
    the score, the hand-over offering a new game, and a second game."""
    where = controls + (" on a phone" if phone else "")
    page = Page(url, seed_for(roomy), controls, phone)
    try:
        if not check("%s: the game starts, marker and trail on a black field" % where, page.wait_for_play()):
            return
        f = page.field()
        path = trail(f, page.game)
        check("%s: ... nothing but the marker and the trail" % where,
              f.count("w") == 17 + len(path) and f.count("x") == 0, "%d white" % f.count("w"))
        check("%s: ... the head's own first pixel unpainted" % where, f.at(*page.game["head"]) == "b")
        if controls == "keys":
            t0, n0 = time.monotonic(), len(path)
            time.sleep(2)
            rate = (len(page.trail_now()) - n0) / (time.monotonic() - t0)
            check("keys: two steps per 30 ms, as on a desktop (%.1f a second)" % rate, 52 < rate < 72)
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
        length = len(trail(paused, page.game))
        check("%s: Select again plays on" % where,
              page.hold_until("space", lambda: len(page.trail_now()) > length))
        field = page.pause()
        page.keep("web-" + where.replace(" ", "-"))
        frames = len(trail(field, page.game))
        score = page.score_after_start()
        check("%s: Start shows the score, the frames played (%d)" % (where, frames), score == frames, str(score))
        page.hold_until("return", lambda: "over" in page.message())
        check("%s: Start on the score screen ends the game, and the page offers another" % where,
              "play again" in page.message())
        time.sleep(0.6)     # the page does not take the key that ended the game for another
        if controls == "touch":
            page.cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": 50, "y": 50}]})
            page.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        elif controls == "pad":
            page.hold("down", 0.3)
        else:
            page.hold("space", 0.1)
        page.game = None
        check("%s: ... and a second game plays" % where,
              page.wait_for_play() and wait_until(lambda: len(page.trail_now()) > 20))
    finally:
        page.quit()


def reach_a_target(url):
    page = Page(url, seed_for(on_course, both=False))
    try:
        check("a target: the game starts", page.wait_for_play())
        g = page.game
        check("a target: ... in the second the page's clock was pinned to", g["seed"] == page.seed)
        states = list(run_straight(g, 250))
        after = states[-1][1]
        check("a target: reached on the head's own course, the next marker where rand() puts it",
              wait_until(lambda: marker_at(page.field(), *after), 10))
        f = page.pause()
        white = {(x, y) for y in range(H) for x in range(W) if f.at(x, y) == "w"}
        # The field as the game should have drawn it after some frame: the
        # 33x33 square round the target wiped, the new marker drawn, a
        # pixel a frame, and nothing else.
        frame = next((n for n, (w, _, _, _) in enumerate(states) if w == white), None)
        check("a target: the field is exactly the game's after a frame past the target",
              frame is not None and states[frame][1] == after and f.count("x") == 0)
        score = page.score_after_start()
        want = states[frame][2] if frame is not None else -1
        check("a target: the score is the frames played and 1000 (%d)" % score, score == want and score > 1000,
              "want %d" % want)
    finally:
        page.quit()


def frozen_tab(url):
    """A tab the browser stops for a while, as it stops a hidden one, plays
    on at the game's pace when it comes back: no burst of steps."""
    page = Page(url, seed_for(roomy))
    try:
        check("a frozen tab: the game starts", page.wait_for_play())
        page.cdp("Page.setWebLifecycleState", {"state": "frozen"})
        time.sleep(0.2)
        frozen = len(page.trail_now())
        time.sleep(2)
        before = len(page.trail_now())
        check("a frozen tab: the game stands still while the tab is frozen", before == frozen)
        page.cdp("Page.setWebLifecycleState", {"state": "active"})
        t0 = time.monotonic()
        time.sleep(0.5)
        grown = len(page.trail_now()) - before
        rate = grown / (time.monotonic() - t0)
        check("a frozen tab: it then plays on at the game's pace, no faster (%.0f steps a second)" % rate,
              rate < 80, "%d steps" % grown)
    finally:
        page.quit()


def crash_and_wait(url):
    page = Page(url, seed_for(roomy))
    try:
        check("a crash: the game starts", page.wait_for_play())
        wait_until(lambda: len(page.trail_now()) >= 80)
        page.turn("down", DOWN)
        page.turn("left", LEFT)
        check("a crash: into the trail, the field stays as it was", page.hold_until("up", page.stays_still))
        field = page.field()
        time.sleep(0.5)
        check("a crash: ... waiting, not showing the score", page.field() == field and page.message() == "")
        check("a crash: Start then shows the score", page.score_after_start() >= 0)
        page.hold_until("escape", lambda: "over" in page.message())
        check("a crash: Escape on the score screen ends the game", "play again" in page.message())
    finally:
        page.quit()


def phone_layout(url):
    for name, size in (("portrait", (390, 844)), ("landscape", (844, 390))):
        page = Page(url, None, "touch", size)
        try:
            wait_until(lambda: page.js("return !!document.querySelector('#screen canvas')"))
            time.sleep(1)
            boxes = page.js("""
                const box = e => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
                return { field: box(document.querySelector('#screen')),
                         buttons: [...document.querySelectorAll('#touch button')].map(box),
                         view: [window.innerWidth, window.innerHeight] };""")
            fx0, fy0, fx1, fy1 = boxes["field"]
            vw, vh = boxes["view"]
            check("phone, %s: the field keeps its 4:3" % name, abs((fx1 - fx0) * 3 - (fy1 - fy0) * 4) <= 4)
            check("phone, %s: the field and the controls lie on the screen" % name,
                  all(0 <= b[0] and 0 <= b[1] and b[2] <= vw + 0.5 and b[3] <= vh + 0.5
                      for b in boxes["buttons"] + [boxes["field"]]))
            check("phone, %s: no control covers the field" % name,
                  all(b[2] <= fx0 or b[0] >= fx1 or b[3] <= fy0 or b[1] >= fy1 for b in boxes["buttons"]))
            check("phone, %s: every control is a thumb's size (48 px or more)" % name,
                  all(b[2] - b[0] >= 48 and b[3] - b[1] >= 48 for b in boxes["buttons"]))
            check("phone, %s: the field takes most of what is left" % name,
                  (fx1 - fx0) >= 0.5 * vw or (fy1 - fy0) >= 0.5 * vh)
            page.keep("web-phone-" + name)
        finally:
            page.quit()


def cannot_run(url, site):
    page = Page(url, None, before="delete window.WebAssembly;")
    try:
        said = wait_until(page.message, 10)
        check("without WebAssembly the page says so", "does not run WebAssembly" in (said or ""), said)
    finally:
        page.quit()
    page = Page("file://" + os.path.join(site, "index.html"), None)
    try:
        said = wait_until(page.message, 10)
        check("opened as a file the page says how to serve it", "serve the folder" in (said or ""), said)
    finally:
        page.quit()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(site):
    handler = functools.partial(QuietHandler, directory=site)
    server = socketserver.TCPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/index.html" % server.server_address[1]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    site = os.path.abspath(sys.argv[1])
    server, url = serve(site)
    try:
        play_a_whole_game(url, "keys")
        play_a_whole_game(url, "pad")
        play_a_whole_game(url, "touch", (390, 844))
        reach_a_target(url)
        crash_and_wait(url)
        frozen_tab(url)
        phone_layout(url)
        cannot_run(url, site)
    finally:
        server.shutdown()
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
