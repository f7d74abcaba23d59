// Where a gamepad has the controls the game reads, as this build's SDL
// numbers them: gamepad_desktop.cpp on a desktop, web/gamepad_browser.cpp
// in a browser.  pad_gamepad.cpp reads the pad through these.
#ifndef GAMEPAD_H
#define GAMEPAD_H

// The pad's own number for its Start (BTN_START) or Back (BTN_SELECT)
// button, or -1.
int gamepad_button_for(int button);

// Whether the pad's d-pad holds a direction (BTN_UP, BTN_LEFT, BTN_DOWN or
// BTN_RIGHT).
int gamepad_dpad_held(int button);

// The left stick, pushed past a third of its way from the middle: it
// holds a direction too.
const int GAMEPAD_STICK_X = 0;          // its axes
const int GAMEPAD_STICK_Y = 1;
const int GAMEPAD_DEAD_ZONE = 10000;    // of 32767

#endif
