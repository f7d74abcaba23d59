// Between the desktop's window (window.cpp) and its input (input.cpp),
// both on SDL 2's side of the layer.
#ifndef SDL2_WINDOW_INPUT_H
#define SDL2_WINDOW_INPUT_H

#include <SDL2/SDL.h>

// Whether SDL 2 has been started (window_start), and has events to read.
int window_started(void);

// Tells the window what happened to it: it redraws itself when uncovered
// or resized, and asks again to be full screen when it gains the keyboard.
// 1 when the player has gone away from it (it lost the keyboard, or was
// hidden).
int window_changed(const SDL_WindowEvent *e);

// Lets go of the pad, as SDL 2 stops (window_stop).
void input_stop(void);

#endif
