"""A virtual X server (Xvfb) for the tests and the benchmark that start
one from Python, and a window manager on it."""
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
