// A window manager may map a window that asked to be full screen as an
// ordinary one: weston's, for X clients, clears the window's full-screen
// state as it maps it and places it under its panel, and a request to be
// full screen that reaches it before the window is on the screen changes
// nothing.  SDL 2 asks once, as it shows the window, and never again while
// it believes the window full screen; so this asks again, as any X client
// may, once the window is on the screen.  Built where Xlib's headers are
// (x11_none.cpp elsewhere); Xlib itself is SDL 2's X11 driver's already.
#include <X11/Xlib.h>
#include <string.h>

#include "sdl2_calls.h"
#include "x11.h"

void x11_ask_full_screen(SDL_Window *window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl.GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    Display *display = info.info.x11.display;
    // An add, never a toggle: asked of a window already full screen, it
    // leaves it so, and with no window manager nobody hears it.
    const long ADD = 1, FROM_AN_APPLICATION = 1;
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = info.info.x11.window;
    e.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = ADD;
    e.xclient.data.l[1] = (long)XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    e.xclient.data.l[3] = FROM_AN_APPLICATION;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(display);
}
