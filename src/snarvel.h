// Shared constants, button numbers and the program-wide objects.
//
// Every setting of the game is built in; there is no configuration at run
// time.  The program-wide objects are set up once by start_up() and read by
// the rest of the game for the whole run.
#ifndef SNARVEL_H
#define SNARVEL_H

#include <SDL.h>

const int SCREEN_W = 320;       // screen width in pixels
const int SCREEN_H = 240;       // screen height in pixels
const Uint32 FRAME_MS = 30;     // frame pacing interval, milliseconds
const Uint32 TARGET_POINTS = 1000;  // points for reaching a target
const int CLEAR_HALF = 16;      // half-width of the square wiped round a reached target
const Uint32 WAIT_MS = 50;      // delay between polls in the pause and the waits after play
const int GLYPH_W = 8;          // digit cell width on the digit sheet, pixels
const int GLYPH_H = 12;         // digit cell height on the digit sheet, pixels

// Buttons of joystick 0, numbered as the GP2X numbers its controls.
const int BTN_UP = 0;
const int BTN_LEFT = 2;
const int BTN_DOWN = 4;
const int BTN_RIGHT = 6;
const int BTN_START = 8;
const int BTN_SELECT = 9;

// Headings of the head.
const int DIR_LEFT = 0;         // x - 1
const int DIR_RIGHT = 1;        // x + 1
const int DIR_UP = 2;           // y - 1
const int DIR_DOWN = 3;         // y + 1

// What a collision leads to.
const int END_CONFIRM = 1;      // the game-over wait, then the score screen
const int END_AT_ONCE = 2;      // the score screen at once

// The state of one game, held by main for the whole run.
struct game {
    int head_x, head_y;         // the head pixel
    int direction;              // DIR_*
    int target_x, target_y;     // centre of the target marker
    Uint32 score;               // +1 a frame, +TARGET_POINTS a target; wraps at 2^32
    int end_mode;               // END_*
    SDL_Event event;            // filled by every poll of the game
};

extern SDL_Surface *screen;     // the display; all drawing goes here
extern Uint32 white;            // head, trail, marker, score screen background
extern Uint32 black;            // empty field and wiped squares
extern SDL_Surface *digit_sheet;    // glyphs of the score screen
extern SDL_Joystick *joystick;  // the handheld's buttons; NULL without a joystick
extern Uint32 next_frame_tick;  // frame deadline on the SDL_GetTicks clock

// Brings up SDL, the screen and the first game.  Returns 0 when play can
// begin, 1 after a failure it has reported on stderr.  Called by main.
int start_up(struct game *g);

// Ends every run that got past start_up: shuts SDL down and replaces the
// process with the launcher; exits with status 0 if the launcher cannot run.
void quit_to_launcher(void) __attribute__((noreturn));

#endif
