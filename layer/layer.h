// SDL 1.2 in plain memory: every SDL 1.2 call the game makes, defined once
// for every platform the game's own SDL runs on.  A platform (the desktop's
// over SDL 2, sdl2/; the browser's, web/; the handheld's, gp2x/) provides
// the hooks below and nothing else, as Quake's sys_*.c files fill one list:
//
//   system.cpp    starting and stopping, the clock, the title, the cursor
//   surfaces.cpp  the screen and other surfaces, 32 bits a pixel in the
//                 platform's order; fills and blits that clip, and write
//                 back the rectangle they drew, as SDL 1.2's do
//   streams.cpp   SDL_RWops over a file or over memory
//   bmp.cpp       SDL_LoadBMP_RW for the plain BMPs the game's sheet
//                 check hands over
//   events.cpp    SDL 1.2's event queue and key state, joystick 0 as the
//                 platform reports its pad, and the error text
//
// layer/null.cpp is the template: a platform with no screen, no input and
// a clock that moves only when the game waits.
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

// Starts what SDL_Init asks for (`pads`: the joystick too); 0 when it
// cannot, with SDL's error saying why.  Called again after platform_stop.
int platform_start(int pads);

// Lets go of everything platform_start and platform_open_screen took:
// SDL_Quit, just before the game hands over to the launcher.
void platform_stop(void);

// Milliseconds on the platform's clock; answers before platform_start too,
// as SDL 1.2's does.  It may step back (the handheld's is the time of
// day): SDL_GetTicks never does, so no wait of the game's is longer than
// it asked for.
Uint32 platform_ticks(void);

// Waits ms milliseconds, before platform_start too.
void platform_delay(Uint32 ms);

// The window's title and whether the pointer shows over it, where the
// platform has either.
void platform_title(const char *title);
void platform_cursor(int shown);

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
// platform), and holds it down in SDL_GetKeyState's array while it is, and
// until the game has taken its key-down: a key let go of first lets go in
// turn (layer_key_up_in_turn).  A full queue drops the event but not the
// key's state, as SDL 1.2 does.
void layer_key(int down, SDLKey key);

// Queues a key going up that lets go of its key only when the game takes
// it from the queue: a key-down still in the queue finds its key held.
// For a platform that holds the game with keys held (the page, while the
// player looks away), so that neither a press is lost nor a key stays held.
void layer_key_up_in_turn(SDLKey key);

// Queues a quit, as a window's close button does.
void layer_quit(void);

// The pad, which joystick 0 reports.  Each change is held from the moment
// it is reported and queued as SDL 1.2 queues it (a button-down or -up, an
// axis' motion), so that a game that waits for joystick events and one
// that reads what is held both see it; a report of what already stands
// queues nothing.  A button let go of stays held, as a key does, until the
// game has taken its button-down, and then its button-up.
enum {
    PAD_MAX_BUTTONS = 32,
    PAD_MAX_AXES = 8
};

// A pad of this many buttons and axes is there: plugged in, or another in
// place of the last.  (0, 0) when it is gone, which lets go of all it held.
void layer_pad_plug(int buttons, int axes);

// Button n of the pad went down or up.
void layer_pad_button(int button, int down);

// The pad's buttons as they are now, a bit a button: each one that changed
// is reported as layer_pad_button reports it, from button 0 up.
void layer_pad_buttons(Uint32 held);

// Axis n of the pad stands at value (-32768 to 32767).
void layer_pad_axis(int axis, int value);

#endif
