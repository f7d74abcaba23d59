"""The browser engines the page's test plays in, each behind the same small
interface, as web-platform-tests drives every engine through an executor of
its own: the scenarios in test_page.py never say which engine they run in.

  chromium  headless Chromium, through Selenium and the DevTools protocol
            (which alone gives a frozen page)
  webkit    WebKitGTK's MiniBrowser, Safari's engine, through WebKitWebDriver
            on a virtual X server
  firefox   Firefox ESR, headless, over WebDriver BiDi: JSON over a
            websocket, spoken here with Debian's python3-websockets

Every engine's executor has:
  open(url, phone)     opens the page, on a phone's screen (w, h) if given
  tidy()               makes the browser ready for another page: lets go
                       of keys and fingers, closes other tabs, puts back
                       its first size, loads a blank page
  js(script, *args)    runs a script in the page and answers its value
  key(name, down, repeat=False)
                       a key of KEYS going down or up, with the keys still
                       held as its modifiers
  another_tab(), back_from(tab)
                       another tab in front, and this one again
  resize(w, h), navigate(url), screenshot(path), quit()
and, where its `can` names the power:
  "repeat"  key(..., repeat=True): keys with the browser's auto-repeat flag
  "touch"   touch(kind, points): a touch screen's taps and slides
  "freeze"  freeze(frozen): freezing and thawing the page, as a browser
            does a hidden one
  "phone"   open(url, phone): a phone's screen, its size, its pixel ratio
            and touch
  "meta"    key("meta", ...): keys with Cmd held
"""
import asyncio
import atexit
import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "test"))
import xvfb  # noqa: E402  (the tests' virtual X server)

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.options import Options as ChromeOptions  # noqa: E402
from selenium.webdriver.chrome.service import Service as ChromeService  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.webkitgtk.options import Options as WebKitOptions  # noqa: E402

MINIBROWSER = "/usr/lib/%s/webkit2gtk-4.1/MiniBrowser" % subprocess.run(
    ["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], capture_output=True, text=True).stdout.strip()

# A key: its code for the DevTools protocol, its `key` and `code`, and
# WebDriver's name for it (the same code point in WebDriver BiDi).
KEYS = {"up": (38, "ArrowUp", "ArrowUp", Keys.ARROW_UP), "down": (40, "ArrowDown", "ArrowDown", Keys.ARROW_DOWN),
        "left": (37, "ArrowLeft", "ArrowLeft", Keys.ARROW_LEFT),
        "right": (39, "ArrowRight", "ArrowRight", Keys.ARROW_RIGHT),
        "space": (32, " ", "Space", Keys.SPACE), "return": (13, "Enter", "Enter", Keys.ENTER),
        "escape": (27, "Escape", "Escape", Keys.ESCAPE), "tab": (9, "Tab", "Tab", Keys.TAB),
        "shift": (16, "Shift", "ShiftLeft", Keys.SHIFT), "alt": (18, "Alt", "AltLeft", Keys.ALT),
        "control": (17, "Control", "ControlLeft", Keys.CONTROL), "meta": (91, "Meta", "MetaLeft", Keys.META),
        "s": (83, "s", "KeyS", "s")}
# The DevTools protocol's modifier bits, for a key pressed with them held.
MODIFIER_BITS = {"alt": 1, "control": 2, "meta": 4}

# WebKit's display: one virtual X server for the run.
_display = None


def x_display():
    global _display
    if _display is None:
        server, _display = xvfb.start("1024x768")
        atexit.register(xvfb.stop, server)
    return _display


class Selenium:
    """What WebDriver classic, through Selenium, gives every engine driven
    so: tabs, size, scripts, screenshots.  An engine's class starts its
    driver and says how it opens a page, presses a key and tidies up."""
    can = set()

    @staticmethod
    def launch_key(phone):
        return None    # a phone's screen is the page's, set and cleared at will

    def launched(self):
        self.home = self.driver.current_window_handle
        self.size = self.driver.get_window_size()

    def only_home(self):
        for handle in self.driver.window_handles:
            if handle != self.home:
                self.driver.switch_to.window(handle)
                self.driver.close()
        self.driver.switch_to.window(self.home)

    def blank(self):
        if self.resized:
            self.driver.set_window_size(self.size["width"], self.size["height"])
        self.driver.get("about:blank")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def another_tab(self):
        ours = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        self.driver.get("about:blank")
        return ours

    def back_from(self, ours):
        self.driver.close()
        self.driver.switch_to.window(ours)

    def resize(self, w, h):
        self.resized = True
        self.driver.set_window_size(w, h)

    def navigate(self, url):
        self.driver.get(url)

    def screenshot(self, path):
        self.driver.save_screenshot(path)

    def quit(self):
        self.driver.quit()


class Chromium(Selenium):
    """Headless Chromium; keys, touches, a phone's screen and freezing go
    through the DevTools protocol."""
    can = {"repeat", "touch", "freeze", "phone", "meta"}

    def __init__(self, url, phone=None):
        self.profile = tempfile.TemporaryDirectory()
        options = ChromeOptions()
        for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                    "--disable-background-timer-throttling", "--window-size=1024,768",
                    # A page opened from disk, as a player double-clicks it.
                    "--allow-file-access-from-files"):
            options.add_argument(arg)
        options.add_argument("--user-data-dir=" + self.profile.name)
        options.binary_location = "/usr/bin/chromium"
        self.driver = webdriver.Chrome(service=ChromeService("/usr/bin/chromedriver"), options=options)
        self.launched()
        self.open(url, phone)

    def open(self, url, phone=None):
        self.held = set()
        self.phone = phone
        self.resized = False
        if phone:
            w, h = phone
            self.cdp("Emulation.setDeviceMetricsOverride", {"width": w, "height": h, "deviceScaleFactor": 3,
                                                            "mobile": True})
            self.cdp("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.driver.get(url)

    def tidy(self):
        self.only_home()
        self.cdp("Page.setWebLifecycleState", {"state": "active"})
        if self.phone:
            self.cdp("Emulation.clearDeviceMetricsOverride", {})
            self.cdp("Emulation.setTouchEmulationEnabled", {"enabled": False})
        self.blank()

    def cdp(self, command, args):
        return self.driver.execute_cdp_cmd(command, args)

    def key(self, name, down, repeat=False):
        code, key, where, _ = KEYS[name]
        modifiers = sum(bit for held, bit in MODIFIER_BITS.items() if held in self.held and held != name)
        event = {"type": "rawKeyDown" if down else "keyUp", "windowsVirtualKeyCode": code, "key": key,
                 "code": where, "autoRepeat": repeat, "modifiers": modifiers}
        (self.held.add if down else self.held.discard)(name)
        self.cdp("Input.dispatchKeyEvent", event)

    def touch(self, kind, points):
        self.cdp("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def freeze(self, frozen):
        self.cdp("Page.setWebLifecycleState", {"state": "frozen" if frozen else "active"})

    def quit(self):
        try:
            self.driver.quit()
        finally:
            self.profile.cleanup()


class WebKit(Selenium):
    """WebKitGTK's MiniBrowser on a virtual X server; keys through
    WebDriver's own actions, which never repeat."""
    can = set()

    def __init__(self, url, phone=None):
        options = WebKitOptions()
        options.binary_location = MINIBROWSER
        options.add_argument("--automation")
        os.environ["DISPLAY"] = x_display()
        self.driver = webdriver.WebKitGTK(executable_path="/usr/bin/WebKitWebDriver", options=options)
        self.launched()
        self.open(url, phone)

    def open(self, url, phone=None):
        self.held = set()
        self.resized = bool(phone)
        if phone:
            self.driver.set_window_size(*phone)
        self.driver.get(url)

    def tidy(self):
        # Keys the driver still holds would go down on the next page.
        for name in list(self.held):
            self.key(name, False)
        self.only_home()
        self.blank()

    def key(self, name, down, repeat=False):
        chain = ActionChains(self.driver)
        (chain.key_down if down else chain.key_up)(KEYS[name][3])
        chain.perform()
        (self.held.add if down else self.held.discard)(name)


class Firefox:
    """Firefox ESR, headless, over WebDriver BiDi.  The websocket's client
    is asyncio's; it runs on a thread of its own, and each call here waits
    for its answer."""
    can = {"repeat", "touch", "phone"}

    # A phone's touch screen, as Firefox tells a page of its pointers.
    PHONE_PREFS = {"dom.maxtouchpoints.testing.value": 5, "dom.w3c_touch_events.enabled": 1,
                   "ui.primaryPointerCapabilities": 1, "ui.allPointerCapabilities": 1}

    def __init__(self, url, phone=None):
        self.profile = tempfile.mkdtemp()
        if phone:
            with open(os.path.join(self.profile, "user.js"), "w") as prefs:
                prefs.writelines("user_pref(%s, %s);\n" % (json.dumps(k), v) for k, v in self.PHONE_PREFS.items())
        self.browser = subprocess.Popen(
            ["firefox-esr", "--headless", "--remote-debugging-port", "0", "--profile", self.profile, "--no-remote",
             "about:blank"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
            env=dict(os.environ, MOZ_CRASHREPORTER_DISABLE="1"))
        address = None
        for line in self.browser.stderr:
            found = re.search(r"WebDriver BiDi listening on (ws://\S+)", line)
            if found:
                address = found.group(1)
                break
        if address is None:
            self.quit()
            raise RuntimeError("Firefox did not start its WebDriver BiDi")
        # What Firefox says from now on is of no use here, but must be read.
        threading.Thread(target=self.browser.stderr.read, daemon=True).start()
        self.loop = asyncio.new_event_loop()
        threading.Thread(target=self.loop.run_forever, daemon=True).start()
        self.answers = {}
        self.count = 0
        self.socket = self.wait(self._connect(address + "/session"))
        self.call("session.new", {"capabilities": {}})
        self.context = self.call("browsingContext.getTree", {})["contexts"][0]["context"]
        self.inner = self.js("return {width: innerWidth, height: innerHeight};")
        self.open(url, phone)

    @staticmethod
    def launch_key(phone):
        return bool(phone)    # told of a touch screen only as it starts

    def open(self, url, phone=None):
        self.touching = {}
        self.resized = bool(phone)
        if phone:
            w, h = phone
            self.call("browsingContext.setViewport", {"context": self.context, "viewport": {"width": w, "height": h},
                                                      "devicePixelRatio": 3})
        self.navigate(url)

    def tidy(self):
        # Keys and fingers the driver still holds would go down on the next page.
        self.call("input.releaseActions", {"context": self.context})
        for tab in self.call("browsingContext.getTree", {})["contexts"]:
            if tab["context"] != self.context:
                self.call("browsingContext.close", {"context": tab["context"]})
        self.call("browsingContext.activate", {"context": self.context})
        if self.resized:
            # Firefox never answers a return to the window's own size from a
            # larger one: through its first size, it does.
            self.call("browsingContext.setViewport", {"context": self.context, "viewport": self.inner})
            self.call("browsingContext.setViewport", {"context": self.context, "viewport": None,
                                                      "devicePixelRatio": None})
        self.navigate("about:blank")

    # -- The protocol.

    def wait(self, coroutine, seconds=60):
        return asyncio.run_coroutine_threadsafe(coroutine, self.loop).result(seconds)

    async def _connect(self, address):
        import websockets
        socket = await websockets.connect(address, max_size=None)
        self.loop.create_task(self._read(socket))
        return socket

    async def _read(self, socket):
        async for text in socket:
            message = json.loads(text)
            future = self.answers.pop(message.get("id"), None)
            if future is not None and not future.done():
                future.set_result(message)

    async def _call(self, method, params):
        self.count += 1
        future = self.loop.create_future()
        self.answers[self.count] = future
        await self.socket.send(json.dumps({"id": self.count, "method": method, "params": params}))
        return await future

    def call(self, method, params):
        answer = self.wait(self._call(method, params))
        if answer.get("type") == "error":
            raise RuntimeError("%s: %s: %s" % (method, answer.get("error"), answer.get("message")))
        return answer["result"]

    # -- Values, as WebDriver BiDi passes them.

    @staticmethod
    def local(value):
        if value is None:
            return {"type": "null"}
        if isinstance(value, bool):
            return {"type": "boolean", "value": value}
        if isinstance(value, (int, float)):
            return {"type": "number", "value": value}
        if isinstance(value, str):
            return {"type": "string", "value": value}
        if isinstance(value, (list, tuple)):
            return {"type": "array", "value": [Firefox.local(v) for v in value]}
        if isinstance(value, dict):
            return {"type": "object", "value": [[k, Firefox.local(v)] for k, v in value.items()]}
        raise TypeError("no WebDriver BiDi value for %r" % (value,))

    @staticmethod
    def remote(value):
        kind, got = value.get("type"), value.get("value")
        if kind in ("string", "boolean"):
            return got
        if kind == "number":
            return got if not isinstance(got, str) else float(got.replace("Infinity", "inf"))
        if kind == "array":
            return [Firefox.remote(v) for v in got]
        if kind == "object":
            return {k if isinstance(k, str) else Firefox.remote(k): Firefox.remote(v) for k, v in got}
        return None

    # -- What the test asks of an engine.

    def js(self, script, *args):
        answer = self.call("script.callFunction", {
            "functionDeclaration": "function () {\n" + script + "\n}", "awaitPromise": False,
            "arguments": [self.local(a) for a in args], "target": {"context": self.context}})
        if answer["type"] == "exception":
            raise RuntimeError("the page's script failed: " + answer["exceptionDetails"].get("text", "?"))
        return self.remote(answer["result"])

    def key(self, name, down, repeat=False):
        # A key going down again before it goes up is an auto-repeat, as
        # WebDriver dispatches it: `repeat` needs no word of its own.
        self.call("input.performActions", {"context": self.context, "actions": [{
            "type": "key", "id": "keyboard",
            "actions": [{"type": "keyDown" if down else "keyUp", "value": KEYS[name][3]}]}]})

    def touch(self, kind, points):
        """Fingers as the DevTools protocol gives them: a start or a move
        with every finger that is down, an end with none."""
        now = {p.get("id", 0): (round(p["x"]), round(p["y"])) for p in points}
        fingers = []
        for finger in sorted(set(now) | set(self.touching)):
            if finger in now:
                x, y = now[finger]
                steps = [{"type": "pointerMove", "x": x, "y": y}]
                if finger not in self.touching:
                    steps.append({"type": "pointerDown", "button": 0})
            else:
                steps = [{"type": "pointerUp", "button": 0}]
            fingers.append({"type": "pointer", "id": "finger%d" % finger,
                            "parameters": {"pointerType": "touch"}, "actions": steps})
        self.call("input.performActions", {"context": self.context, "actions": fingers})
        self.touching = now

    def another_tab(self):
        tab = self.call("browsingContext.create", {"type": "tab"})["context"]
        self.call("browsingContext.activate", {"context": tab})
        return tab

    def back_from(self, tab):
        self.call("browsingContext.close", {"context": tab})
        self.call("browsingContext.activate", {"context": self.context})

    def resize(self, w, h):
        self.resized = True
        self.call("browsingContext.setViewport", {"context": self.context, "viewport": {"width": w, "height": h}})

    def navigate(self, url):
        self.call("browsingContext.navigate", {"context": self.context, "url": url, "wait": "complete"})

    def screenshot(self, path):
        data = self.call("browsingContext.captureScreenshot", {"context": self.context})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def quit(self):
        try:
            if getattr(self, "socket", None) is not None:
                try:
                    self.call("session.end", {})
                except Exception:
                    pass
                self.wait(self.socket.close(), 10)
        finally:
            if getattr(self, "loop", None) is not None:
                self.loop.call_soon_threadsafe(self.loop.stop)
            self.browser.terminate()
            try:
                self.browser.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.browser.kill()
                self.browser.wait()
            shutil.rmtree(self.profile, ignore_errors=True)


ENGINES = {"chromium": Chromium, "webkit": WebKit, "firefox": Firefox}


# ---- One browser of a kind for a whole run.
#
# Starting a browser costs more processor time than most scenarios take to
# play (Firefox about 7 s, Chromium 4.5 s), so a closed page's browser is
# kept, left as a new one would be (no keys or fingers down, no other tab,
# its first size, a blank page), and the next page of its kind opens in it.
# A browser that cannot be tidied is quit: the next page gets a new one.

_idle = {}


def open_page(engine, url, phone=None):
    """A browser of `engine` on `url`, as a new one would show it."""
    kind = ENGINES[engine]
    key = (engine, kind.launch_key(phone))
    browser = _idle.pop(key, None)
    if browser is not None:
        try:
            browser.open(url, phone)
            browser.pool_key = key
            return browser
        except Exception:
            browser.quit()
    browser = kind(url, phone)
    browser.pool_key = key
    return browser


def close_page(browser):
    """Done with `browser`'s page: the browser is kept for the next one."""
    if browser.pool_key in _idle:
        browser.quit()
        return
    try:
        browser.tidy()
    except Exception:
        browser.quit()
        return
    _idle[browser.pool_key] = browser


def quit_all():
    while _idle:
        _idle.popitem()[1].quit()
