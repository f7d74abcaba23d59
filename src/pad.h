// The pad as the controls see it: the handheld's own buttons, or a desktop
// gamepad read as if it were them.  The build chooses which, by linking
// pad_handheld.cpp or pad_gamepad.cpp; both read joystick 0.
#ifndef PAD_H
#define PAD_H

#include <SDL.h>

// Whether the pad holds button n (BTN_*) at this moment.
int pad_held(int button);

// A joystick event taken from SDL's queue: rewritten into a button-down of
// joystick 0 when it makes one of the handheld's buttons held that was
// not.  Says whether the game should see it at all: a motion that holds
// nothing new is passed over.
int pad_event(SDL_Event *event);

// With SDL's queue empty: a button-down of joystick 0 for a button the pad
// has come to hold with no event to say so.  0 when there is none.
int pad_pressed(SDL_Event *event);

// Rewrites an event into a button-down of joystick 0 (input.cpp).
void as_button_down(SDL_Event *event, int button);

#endif
