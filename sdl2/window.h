// The desktop's window and clock (window.cpp) and input (input.cpp), over
// SDL 2.  Plain types only: the SDL 1.2 side of the layer (desktop.cpp)
// and the SDL 2 side cannot include each other's headers, which name the
// same things.
#ifndef WINDOW_H
#define WINDOW_H

#include <stdint.h>

// Loads SDL 2 and starts its video and, with `pads`, its game controllers.
// 0 when it cannot; window_error says why.
int window_start(int pads);
void window_stop(void);
const char *window_error(void);

// A full-screen window for a field of w x h pixels: the largest whole
// multiple of the field that fits the screen, centred, with a dim edge
// round it.  Shown at the first window_show, by then with its title.
int window_open(int w, int h);
void window_title(const char *title);
void window_cursor(int shown);

// Words to show below the field where the screen leaves room (words.h);
// "" for none.  Drawn at once, and again with every redraw.
void window_words(const char *text);

// Shows the field's rectangle x, y, w, h from its pixels (32 bits, red in
// bits 16 to 23, green 8 to 15, blue 0 to 7), scaled: only that rectangle
// of the screen is drawn and sent.
void window_show(const uint32_t *field, int pitch, int x, int y, int w, int h);

uint32_t window_ticks(void);
void window_delay(uint32_t ms);

// What the player did, taken one at a time by window_next.
enum window_event_kind {
    WINDOW_QUIT,                // the window's close button, or SIGTERM
    WINDOW_KEY,                 // a key down or up, never a repeat
    WINDOW_PAD_BUTTON,          // a button of the pad, numbered as SDL 2's game controllers are
    WINDOW_PAD_AXIS,            // an axis of the pad, likewise
    WINDOW_PAD_GONE,            // the pad was unplugged
    WINDOW_CLICK,               // a mouse button went down on the window
    WINDOW_AWAY                 // the window lost the keyboard, or was hidden
};
struct window_event {
    enum window_event_kind kind;
    int down;                   // a key or a button
    int key;                    // a character key's character, lower case; else 0
    int scan_code;              // the key's USB HID usage
    int number;                 // the button or axis
    int value;                  // the axis, -32768 to 32767
};

// The next event, after redrawing the window if it was uncovered or
// resized; 0 when there is none.
int window_next(struct window_event *event);

// Waits up to `ms` for the next event; 0 when none came, or what came was
// nothing to the game.
int window_wait(struct window_event *event, int ms);

// The pad's buttons and axes, while one is plugged in; 0 when none is.
void window_pad_size(int *buttons, int *axes);

#endif
