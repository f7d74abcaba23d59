"""A virtual X server (Xvfb) for the tests and the benchmark that start
one from Python, a window manager or a Wayland compositor on it, and what
its screen is drawn with."""
import ctypes
import os
import signal
import subprocess
import time


def start(size):
    """Xvfb with one screen of `size` ("WxH"), and its display.  The server
    writes its number, then a newline, down the pipe, and ends if it cannot:
    the pipe (the process's stdout) stays open while it runs."""
    proc = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", size + "x24", "-nolisten", "tcp",
                             "-noreset"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    number = proc.stdout.readline().decode().strip()
    if not number:
        stop(proc)
        raise RuntimeError("Xvfb did not start")
    return proc, ":" + number


def stop(proc):
    """Ends it with SIGTERM: a server killed outright can leave its
    display's socket behind."""
    proc.send_signal(signal.SIGTERM)
    proc.wait()
    proc.stdout.close()


def end(server, game, *helpers):
    """Ends a test's run: the game, killed if it still runs, its helpers (a
    window manager, a compositor) and the X server."""
    if game is not None and game.poll() is None:
        game.kill()
        game.wait()
    for proc in helpers:
        if proc:
            proc.terminate()
            proc.wait()
    stop(server)


def start_window_manager(display):
    """openbox on `display`, once it frames windows.  It names itself on the
    root window before it has finished starting, and a window mapped in
    that moment is never shown; so a window of this module's own, a fresh
    one for each try, is mapped until openbox frames one."""
    proc = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=display),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    x = _xlib()
    connection = x.XOpenDisplay(display.encode())
    deadline = time.monotonic() + 10
    try:
        root = x.XDefaultRootWindow(connection) if connection else None
        while connection and time.monotonic() < deadline:
            probe = x.XCreateSimpleWindow(connection, root, 0, 0, 1, 1, 0, 0, 0)
            x.XMapWindow(connection, probe)
            x.XFlush(connection)
            framed = False
            for _ in range(20):
                if _parent(x, connection, probe) not in (None, root):
                    framed = True
                    break
                time.sleep(0.05)
            x.XDestroyWindow(connection, probe)
            x.XSync(connection, 0)
            if framed:
                return proc
    finally:
        if connection:
            x.XCloseDisplay(connection)
    proc.terminate()
    proc.wait()
    raise RuntimeError("openbox did not start")


def _xlib():
    x = ctypes.CDLL("libX11.so.6")
    window = ctypes.c_ulong
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = window
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XCreateSimpleWindow.restype = window
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    for name in ("XMapWindow", "XDestroyWindow"):
        getattr(x, name).argtypes = [ctypes.c_void_p, window]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x.XQueryTree.argtypes = [ctypes.c_void_p, window, ctypes.POINTER(window), ctypes.POINTER(window),
                             ctypes.POINTER(ctypes.POINTER(window)), ctypes.POINTER(ctypes.c_uint)]
    x.XFree.argtypes = [ctypes.c_void_p]
    return x


def _parent(x, connection, w):
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x.XQueryTree(connection, w, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                        ctypes.byref(count)):
        return None
    if children:
        x.XFree(children)
    return parent.value


class Damage:
    """Every rectangle the X server draws on `display`'s screen, whoever
    draws it, as the DAMAGE extension reports them: (width, height) each, in
    `rects` once `collect` has taken them in."""

    def __init__(self, display):
        self.x = _xlib()
        self.connection = self.x.XOpenDisplay(display.encode())
        if not self.connection:
            raise RuntimeError("cannot open " + display)
        self.ext = _xdamage()
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not self.ext.XDamageQueryExtension(self.connection, ctypes.byref(event_base), ctypes.byref(error_base)):
            raise RuntimeError("the X server has no DAMAGE extension")
        self.notify = event_base.value     # XDamageNotify is the first of its events
        self.ext.XDamageCreate(self.connection, self.x.XDefaultRootWindow(self.connection), _RAW_RECTANGLES)
        self.x.XSync(self.connection, 0)
        self.rects = []

    def collect(self):
        """Takes in what has been reported so far, after a round trip that
        has the server send all it has."""
        self.x.XSync(self.connection, 0)
        event = ctypes.create_string_buffer(192)    # sizeof(XEvent)
        while self.x.XPending(self.connection):
            self.x.XNextEvent(self.connection, event)
            e = _DamageNotify.from_buffer(event)
            if e.type == self.notify:
                self.rects.append((e.area.width, e.area.height))

    def close(self):
        self.x.XCloseDisplay(self.connection)


_RAW_RECTANGLES = 0


class _Rectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort)]


class _DamageNotify(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong),
                ("level", ctypes.c_int), ("more", ctypes.c_int), ("timestamp", ctypes.c_ulong),
                ("area", _Rectangle), ("geometry", _Rectangle)]


def _xdamage():
    d = ctypes.CDLL("libXdamage.so.1")
    d.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    d.XDamageCreate.restype = ctypes.c_ulong
    d.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
    return d


def start_weston(display, size, runtime_dir, xwayland=False):
    """Weston, a Wayland compositor, in a window filling `display` (an Xvfb
    of `size`), drawing with pixman so that it sends X only what changed;
    the environment a Wayland client there needs, with no X of its own.
    Its socket is in `runtime_dir`, a folder of the caller's (mode 0700).
    With `xwayland`, weston also runs an X server for X clients, as a
    desktop session on Wayland does: its display is in the environment too,
    with no driver named."""
    w, h = size.split("x")
    log = os.path.join(runtime_dir, "weston.log")
    command = ["weston", "--backend=x11-backend.so", "--use-pixman", "--width=" + w, "--height=" + h,
               "--socket=snarvel-test", "--idle-time=0", "--no-config", "--log=" + log]
    if xwayland:
        command.append("--xwayland")
    proc = subprocess.Popen(command, env=dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=runtime_dir),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    socket = os.path.join(runtime_dir, "snarvel-test")
    deadline = time.monotonic() + 20
    x_display = None
    while proc.poll() is None and time.monotonic() < deadline:
        if os.path.exists(socket) and not xwayland:
            break
        if xwayland:
            x_display = _xwayland_display(log)
            if x_display and os.path.exists(socket):
                break
        time.sleep(0.05)
    if not os.path.exists(socket) or (xwayland and not x_display):
        proc.terminate()
        proc.wait()
        raise RuntimeError("weston did not start")
    env = {"XDG_RUNTIME_DIR": runtime_dir, "WAYLAND_DISPLAY": "snarvel-test", "SDL_VIDEODRIVER": "wayland"}
    if xwayland:
        del env["SDL_VIDEODRIVER"]
        env["DISPLAY"] = x_display
    return proc, env


def _xwayland_display(log):
    """The display weston's X server listens on, once its log names it."""
    try:
        with open(log) as f:
            for line in f:
                if "xserver listening on display " in line:
                    return line.split("display ")[1].strip()
    except FileNotFoundError:
        pass
    return None
