// Fits the game's window to the screen where no window manager does.
//
// Under sdl12-compat, SDL 2 makes a window full screen by asking the window
// manager to.  With none running (a kiosk, a bare X session) nobody does:
// the window stays 320x240 in the middle of the screen while SDL draws the
// whole screen's picture into it, so the player sees a black corner of it.
// Any X client may move and resize a window when there is no window
// manager; this one does, as a window manager would, and SDL then draws
// the scaled picture right.  With a window manager running it does nothing.
//
// Usage: snarvel-fit-window PID
// Started by the start script beside the game, whose process it watches:
// it fits every window that process maps, and ends when the process does.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/select.h>

namespace {

int ignore_x_errors(Display *, XErrorEvent *)
{
    return 0;   // a window that went away between the event and the request
}

// A CARDINAL or WINDOW property's first value, or 0.
unsigned long first_value(Display *d, Window w, Atom property, Atom type)
{
    Atom got_type;
    int format;
    unsigned long count, left;
    unsigned char *data = NULL;
    unsigned long value = 0;
    if (XGetWindowProperty(d, w, property, 0, 1, False, type, &got_type, &format, &count, &left, &data)
            == Success && data != NULL && got_type == type && format == 32 && count == 1) {
        value = *(unsigned long *)data;
    }
    if (data != NULL) {
        XFree(data);
    }
    return value;
}

// Window managers that follow the freedesktop.org rules say so on the root
// window, through a window of their own that names itself.
bool window_manager_running(Display *d, Window root)
{
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Window w = first_value(d, root, check, XA_WINDOW);
    return w != 0 && first_value(d, w, check, XA_WINDOW) == w;
}

void fit(Display *d, Window w, long pid)
{
    Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
    XWindowAttributes a;
    if ((long)first_value(d, w, pid_atom, XA_CARDINAL) != pid || !XGetWindowAttributes(d, w, &a)
            || a.map_state != IsViewable || a.override_redirect) {
        return;
    }
    int width = WidthOfScreen(a.screen), height = HeightOfScreen(a.screen);
    if (a.x != 0 || a.y != 0 || a.width != width || a.height != height) {
        XMoveResizeWindow(d, w, 0, 0, (unsigned)width, (unsigned)height);
        XRaiseWindow(d, w);
        XFlush(d);
    }
}

}

int main(int argc, char *argv[])
{
    long pid = argc == 2 ? atol(argv[1]) : 0;
    Display *d = pid > 0 ? XOpenDisplay(NULL) : NULL;
    if (d == NULL) {
        return 0;
    }
    Window root = DefaultRootWindow(d);
    if (window_manager_running(d, root)) {
        return 0;
    }
    XSetErrorHandler(ignore_x_errors);
    XSelectInput(d, root, SubstructureNotifyMask);
    Window parent, *children = NULL;
    unsigned count = 0;
    if (XQueryTree(d, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; i++) {
            fit(d, children[i], pid);
        }
        XFree(children);
    }
    while (kill((pid_t)pid, 0) == 0) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify) {
                fit(d, e.xmap.window, pid);
            } else if (e.type == ConfigureNotify && e.xconfigure.event == root) {
                fit(d, e.xconfigure.window, pid);
            }
        }
        // Wakes for the next event, or twice a second to see whether the game is still there.
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(d), &fds);
        struct timeval wait = { 0, 500000 };
        select(ConnectionNumber(d) + 1, &fds, NULL, NULL, &wait);
    }
    XCloseDisplay(d);
    return 0;
}
