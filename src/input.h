// The player's controls as the game sees them.
//
// On the handheld these are the buttons of joystick 0.  On a desktop the
// keyboard stands in for them: a key-down of a mapped key arrives as a
// button-down of joystick 0, a mapped key counts as its button held while
// SDL holds it and from its key-down until the game has taken its key-up
// (a tap shorter than the game's look at its queue is still a press), and
// Escape hands over to the launcher at once, whatever the game is doing.
// A desktop gamepad is read as the handheld's pad (pad_gamepad.cpp).
#ifndef INPUT_H
#define INPUT_H

#include <SDL.h>

// SDL_PollEvent, with keys and a desktop pad's d-pad and stick turned into
// the pad's button-downs; a stick's movements that hold nothing new are
// passed over.  Does not return when it takes Escape.
int poll_input(SDL_Event *event);

// Whether button n (BTN_*) is held at this moment, on the pad or the keyboard.
int button_held(int button);

#endif
