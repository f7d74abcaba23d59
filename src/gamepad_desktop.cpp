// A desktop gamepad, numbered in one of two ways:
//
// - sdl12-compat's game-controller mode, which the start script turns on,
//   numbers every pad SDL 2 knows in one fixed layout: 21 buttons or more
//   and no hat, the d-pad on buttons 11 to 14, Back on 4, Start on 6, the
//   left stick on axes 0 and 1.  Its version 1.2.60 sends no joystick
//   event in that mode (it never starts SDL 2's game-controller events),
//   so a press is seen only in what the pad holds.
// - Classic SDL 1.2 numbers a Linux pad's buttons in the order of their
//   input codes: the face buttons, the shoulders, Select, Start, then Mode
//   and the two sticks' presses.  Select and Start are so the fifth and
//   fourth from the last on pads with those three (Xbox pads, DualShock 4,
//   DualSense, Switch Pro), and the last two on smaller pads (most plain
//   USB pads).  The d-pad is hat 0, or, on pads without one, the first two
//   axes, which are the left stick on the others.
#include "gamepad.h"
#include "snarvel.h"

// SDL 2's game-controller layout, as sdl12-compat numbers it.
static const int CONTROLLER_BUTTONS = 21;   // at least this many, and no hat
static const int CONTROLLER_BACK = 4;
static const int CONTROLLER_START = 6;
static const int CONTROLLER_DPAD_UP = 11;
static const int CONTROLLER_DPAD_DOWN = 12;
static const int CONTROLLER_DPAD_LEFT = 13;
static const int CONTROLLER_DPAD_RIGHT = 14;

// Buttons a Linux pad numbers after Start: Mode and the sticks' presses.
static const int AFTER_START = 3;
// The smallest Linux pad with them: four face buttons, two shoulders,
// Select, Start and those three.
static const int FULL_PAD_BUTTONS = 11;

static int controller_layout(void)
{
    return SDL_JoystickNumHats(joystick) == 0 && SDL_JoystickNumButtons(joystick) >= CONTROLLER_BUTTONS;
}

int gamepad_button_for(int button)
{
    if (controller_layout()) {
        return button == BTN_START ? CONTROLLER_START : CONTROLLER_BACK;
    }
    int buttons = SDL_JoystickNumButtons(joystick);
    int start = buttons >= FULL_PAD_BUTTONS ? buttons - 1 - AFTER_START : buttons - 1;
    int number = button == BTN_START ? start : start - 1;
    return number >= 0 ? number : -1;
}

int gamepad_dpad_held(int button)
{
    if (controller_layout()) {
        int dpad = button == BTN_UP ? CONTROLLER_DPAD_UP
            : button == BTN_DOWN ? CONTROLLER_DPAD_DOWN
            : button == BTN_LEFT ? CONTROLLER_DPAD_LEFT : CONTROLLER_DPAD_RIGHT;
        return SDL_JoystickGetButton(joystick, dpad);
    }
    if (SDL_JoystickNumHats(joystick) < 1) {
        return 0;   // a plain pad's d-pad is its first two axes: the stick's
    }
    Uint8 hat = SDL_JoystickGetHat(joystick, 0);
    Uint8 way = button == BTN_UP ? SDL_HAT_UP
        : button == BTN_DOWN ? SDL_HAT_DOWN
        : button == BTN_LEFT ? SDL_HAT_LEFT : SDL_HAT_RIGHT;
    return (hat & way) != 0;
}
