// SDL 1.2 in plain memory: the calls the game makes that do not depend on
// where the picture goes or where input comes from.  A platform layer (the
// browser's, web/sdl_web.cpp; the desktop's over SDL 2, sdl2/) links these
// and provides the rest: the clock, the window, and input.
//
//   surfaces.cpp  the screen and other surfaces, 32 bits a pixel in the
//                 platform's order; fills and blits that clip, and write
//                 back the rectangle they drew, as SDL 1.2's do
//   streams.cpp   SDL_RWops over a file or over memory
//   bmp.cpp       SDL_LoadBMP_RW for the plain BMPs the game's sheet
//                 check hands over
//   events.cpp    SDL 1.2's event queue and key state, joystick 0 read
//                 from what the platform last saw of its pad, and the
//                 error text
//
// The same files build against classic SDL 1.2's headers (the desktop)
// and Emscripten's SDL 1.3-era ones (the browser); the few types that
// differ between them are named here.
#ifndef LAYER_H
#define LAYER_H

#include <SDL.h>

#include "clip.h"

#if SDL_MAJOR_VERSION == 1 && SDL_MINOR_VERSION == 2
typedef int rw_offset;          // what a stream's seek takes and answers
typedef int rw_count;           // what its read and write count in
typedef SDL_Rect *source_rect;  // a fill's or a blit's source rectangle
typedef char *error_text;       // what SDL_GetError answers
#else
typedef long rw_offset;
typedef size_t rw_count;
typedef const SDL_Rect *source_rect;
typedef const char *error_text;
#endif

// ---- What a platform provides.

// The screen's order of channels in a 32-bit pixel, and what an opaque
// pixel carries besides (the browser's canvas wants its alpha set).
extern const Uint32 PLATFORM_RMASK, PLATFORM_GMASK, PLATFORM_BMASK, PLATFORM_OPAQUE;

// Makes a place to show a screen of w x h; 0 when there is none (SDL's
// error says why).
int platform_open_screen(int w, int h);

// Shows a rectangle of the screen, already clipped to it and not empty.
void platform_show(const SDL_Surface *screen, int x, int y, int w, int h);

// Takes in what the player has done since last asked: called by every
// SDL_PollEvent before it looks at the queue.
void platform_pump(void);

// ---- What a platform calls.

// A w x h surface of the screen's format, cleared to 0; NULL without memory.
SDL_Surface *layer_new_surface(int w, int h);

// Queues a key going down or up (as SDL 1.2 numbers keys on that
// platform), and holds it down in SDL_GetKeyState's array while it is.
// A full queue drops the event but not the key's state, as SDL 1.2 does.
void layer_key(int down, SDLKey key);

// Queues a key going up that lets go of its key only when the game takes
// it from the queue: a key-down still in the queue finds its key held.
// For a platform that holds the game with keys held (the page, while the
// player looks away), so that neither a press is lost nor a key stays held.
void layer_key_up_in_turn(SDLKey key);

// Queues a quit, as a window's close button does.
void layer_quit(void);

// Queues a joystick event as it stands.
void layer_push(const SDL_Event *event);

// What the platform last saw of its pad, which joystick 0 reports.
enum {
    PAD_MAX_BUTTONS = 32,
    PAD_MAX_AXES = 8
};
struct layer_pad {
    int buttons;                // how many it has; 0 with no pad
    int axes;
    Uint32 held;                // a bit a button
    Sint16 axis[PAD_MAX_AXES];
};
extern struct layer_pad layer_pad;

#endif
