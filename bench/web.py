"""The browser's part of the benchmark: the game's page beside the same page
running the bare SDL program, both built by web/build.sh over the same web
layer, in the headless Chromium and the headless Firefox the page's test
uses (web/engines.py).

Both pages get the same script before anything of theirs runs: it counts
the one-pixel updates as they reach the canvas (the bare program makes one
a step, as the game does), and, from the first of them, steers in a long
zig-zag, so that the game plays the whole time, with the arrow keys as a
keyboard player does, or with a scripted standard gamepad, which the game
then reads every frame; the bare program ignores both.  Both pages wait for
a key, or a pad's button, before they start their program, as a player's
page does.  Python reads the clock and the processes' CPU only at the ends
of a measured stretch, and the pages' counts after it.
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "web"))
import test_page  # noqa: E402  (the page's test: its Chromium, pad and pinned first game)
from proc import cpu_ns, processes_under  # noqa: E402

HOOK = """
(function () {
  const stamps = [];
  window.benchStamps = stamps;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, dx, dy, x, y, w, h) {
    if (w === 1 && h === 1) {
      stamps.push(performance.now());
      if (stamps.length === 1) setTimeout(turn, 3000);
    }
    return put.apply(this, arguments);
  };
  // Right for a while, a step or two down, left for as long, down again...:
  // rows that never meet, for minutes.
  // The standard gamepad's d-pad, or the arrows' key codes, as the page's
  // own touch controls send them.
  const PAD = window.testPad !== undefined;
  const DOWN = PAD ? 13 : 40, LEFT = PAD ? 14 : 37, RIGHT = PAD ? 15 : 39;
  function set(control, down) {
    if (PAD) {
      testPad.set(control, down);
      return;
    }
    const event = new KeyboardEvent(down ? "keydown" : "keyup", { bubbles: true, cancelable: true });
    Object.defineProperty(event, "keyCode", { get: function () { return control; } });
    Object.defineProperty(event, "which", { get: function () { return control; } });
    document.dispatchEvent(event);
  }
  let across = LEFT;
  function press(control, then) {
    set(control, true);
    setTimeout(function () { set(control, false); setTimeout(then, 50); }, 50);
  }
  function turn() {
    press(DOWN, function () {
      press(across, function () {
        across = across === LEFT ? RIGHT : LEFT;
        setTimeout(turn, 3400);
      });
    });
  }
})();
"""


class Browser:
    """One headless browser of `engine` on a page, with the hook in place."""

    def __init__(self, site, seed, engine, controls="keys"):
        self.site = site
        self.engine = engine
        self.page = test_page.Page(site, seed, controls, before=HOOK, engine=engine)
        if engine == "chromium":
            self.page.ex.cdp("Network.enable", {})
            self.page.ex.cdp("Network.setCacheDisabled", {"cacheDisabled": True})
        self.begin()

    def begin(self):
        """The player's first key (or button), as soon as the page offers the game."""
        if not self.page.ready():
            raise RuntimeError("%s offered no game" % self.site.url)
        self.page.begin()

    def pids(self, renderers_only):
        """The browser's processes; or those that run pages: Chromium's
        renderers, Firefox's content processes for tabs."""
        if self.engine == "chromium":
            top = self.page.ex.driver.service.process.pid
            renders = lambda argv: b"--type=renderer" in argv
        else:
            top = self.page.ex.browser.pid
            renders = lambda argv: b"-contentproc" in argv and b"tab" in argv.split()
        under = processes_under(top)
        if not renderers_only:
            under[top] = b""
        return [pid for pid, argv in under.items() if not renderers_only or renders(argv)]

    def stamps(self):
        return self.page.js("return window.benchStamps || [];")

    def first_stamp(self, timeout=30):
        return test_page.wait_until(lambda: (self.stamps() or [None])[0], timeout)

    def quit(self):
        # Each measure in a newly started browser, not one a page before left.
        self.page.quit()
        test_page.engines.quit_all()


def play(site, seed, seconds, engine, controls="keys"):
    browser = Browser(site, seed, engine, controls)
    try:
        if browser.first_stamp() is None:
            raise RuntimeError("%s drew nothing" % site.url)
        # From two seconds in, as on the desktop: start-up is measured on its own.
        time.sleep(2)
        renderers, everything = browser.pids(True), browser.pids(False)
        r0, e0, t0 = cpu_ns(*renderers), cpu_ns(*everything), time.monotonic_ns()
        now0 = browser.page.js("return performance.now();")
        time.sleep(seconds)
        r1, e1, t1 = cpu_ns(*renderers), cpu_ns(*everything), time.monotonic_ns()
        now1 = browser.page.js("return performance.now();")
        steady = [t for t in browser.stamps() if now0 <= t <= now1]
    finally:
        browser.quit()
    return {
        "renderer_per_minute": (r1 - r0) / (t1 - t0) * 60,
        "browser_per_minute": (e1 - e0) / (t1 - t0) * 60,
        "pace": (len(steady) - 1) / ((steady[-1] - steady[0]) / 1000),
    }


def startups(site, seed, loads, engine):
    """From the page's navigation to its first one-pixel update, the first
    key pressed as soon as the page offers the game, `loads` times, each
    fetching the page's files afresh.  The first load, which also wakes a
    newly started browser up, is left out."""
    browser = Browser(site, seed, engine)
    times = []
    try:
        for n in range(loads + 1):
            if n:
                browser.page.ex.navigate(site.url)
                browser.begin()
            first = browser.first_stamp()
            if first is None:
                raise RuntimeError("%s drew nothing" % site.url)
            times.append(first)
    finally:
        browser.quit()
    return times[1:]


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def measure(game_site, bare_site, seconds, repeats, loads, engine):
    game = test_page.Site(game_site)
    bare = test_page.Site(bare_site)
    seed = test_page.seed_for(test_page.roomy)
    try:
        runs = {"game": [], "bare": [], "game with a pad": [], "bare with a pad": []}
        for _ in range(repeats):
            runs["game"].append(play(game, seed, seconds, engine))
            runs["bare"].append(play(bare, seed, seconds, engine))
            runs["game with a pad"].append(play(game, seed, seconds, engine, "pad"))
            runs["bare with a pad"].append(play(bare, seed, seconds, engine, "pad"))
        starts = {"game": [], "bare": []}
        for _ in range(2):
            starts["game"] += startups(game, seed, loads, engine)
            starts["bare"] += startups(bare, seed, loads, engine)
    finally:
        game.shutdown()
        bare.shutdown()
    got = {who: {key: median(r[key] for r in results) for key in results[0]} for who, results in runs.items()}
    for who in starts:
        got[who]["startup"] = median(starts[who])
    for who in ("game", "bare"):
        got[who]["renderer_with_a_pad"] = got[who + " with a pad"]["renderer_per_minute"]
        got[who]["browser_with_a_pad"] = got[who + " with a pad"]["browser_per_minute"]
    return got


def table(got, version):
    game, bare = got["game"], got["bare"]
    lines = ["| %s, headless | game / bare |" % version, "|---|---|"]

    def row(name, key, cell):
        lines.append("| %s | %s = **%s×** |" % (name, cell % (game[key], bare[key]),
                                                 ("%.4f" if key == "pace" else "%.3f") % (game[key] / bare[key])))
    row("CPU per minute of play, the page's renderer", "renderer_per_minute", "%.2f s / %.2f s")
    row("CPU per minute of play, the whole browser", "browser_per_minute", "%.2f s / %.2f s")
    row("CPU per minute of play, the page's renderer, the game steered with a gamepad",
        "renderer_with_a_pad", "%.2f s / %.2f s")
    row("CPU per minute of play, the whole browser, the game steered with a gamepad",
        "browser_with_a_pad", "%.2f s / %.2f s")
    row("pace, steps a second", "pace", "%.2f / %.2f")
    row("start-up, from the page's navigation to the first step on the canvas, the first key pressed "
        "as soon as the page offers the game", "startup", "%.0f ms / %.0f ms")
    return "\n".join(lines)
