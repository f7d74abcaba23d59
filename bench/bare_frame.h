// The least an SDL 1.2 program can do for one frame of this game: write one
// pixel under the lock rule, read it back, show it, wait for the frame
// deadline the way the game does, and poll one event.  The floor the game
// is measured against.
#ifndef BARE_FRAME_H
#define BARE_FRAME_H

#include <SDL.h>

// The same deadline rule as the game: a wait leaves the deadline alone, a
// reached deadline is re-armed FRAME_MS from now.
Uint32 bare_wait(void);

// One frame at (x, y) on `s`.  Returns the pixel read back.
Uint32 bare_frame(SDL_Surface *s, int x, int y, Uint32 colour, SDL_Event *event);

#endif
