// The window's picture on Wayland (wayland.cpp), or nowhere where the
// library is built without Wayland (wayland_none.cpp).  window.cpp chooses,
// in picture() and send(), between this and SDL 2's own picture on X11.
#ifndef SDL2_WAYLAND_H
#define SDL2_WAYLAND_H

#include <SDL2/SDL.h>

// Whether the window is on Wayland, with shared memory for its buffer;
// asked once a window, and answered the same after.
int wayland(SDL_Window *window);

// The buffer, at the window's size now; NULL without memory for it.
SDL_Surface *wayland_picture(SDL_Window *window);

// Commits the rectangle of the buffer to the window.
void wayland_send(const SDL_Rect *r);

// Lets go of it all, before its window goes.
void wayland_stop(void);

#endif
