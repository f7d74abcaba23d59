// The window on X11 (x11.cpp), or nowhere where the library is built
// without Xlib (x11_none.cpp): what SDL 2 cannot ask a window manager.
#ifndef SDL2_X11_H
#define SDL2_X11_H

#include <SDL2/SDL.h>

// Asks the window manager, if the window is on X11 and one is there, to
// make the window full screen; a window that is already changes nothing.
void x11_ask_full_screen(SDL_Window *window);

#endif
