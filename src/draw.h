// Drawing straight into the screen surface.
//
// put_pixel and get_pixel need the screen locked when SDL_MUSTLOCK says so:
// wrap them in lock_screen()/unlock_screen().  Nothing here updates the
// display except draw_target.
#ifndef DRAW_H
#define DRAW_H

#include <SDL.h>

void lock_screen(void);         // locks only when SDL_MUSTLOCK(screen)
void unlock_screen(void);       // the same test, asked again

void put_pixel(int x, int y, Uint32 colour);    // off-screen points are ignored
Uint32 get_pixel(int x, int y);                 // on-screen points only
Uint32 get_pixel_locked(int x, int y);          // get_pixel with the lock rule

// The 5x5 hourglass target marker centred on (x, y), shown at once.
void draw_target(int x, int y, Uint32 colour);

#endif
