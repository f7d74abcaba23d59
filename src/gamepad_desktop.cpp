// A desktop gamepad, numbered in one of two ways:
//
// - SDL 2's game-controller layout, in which the game's own SDL 1.2 over
//   SDL 2 (sdl2/), and sdl12-compat in its game-controller mode, number
//   every pad SDL 2 knows: 21 buttons or more and no hat, the d-pad on
//   buttons 11 to 14, Back on 4, Start on 6, the left stick on axes 0 and 1.
// - Classic SDL 1.2's, which numbers a Linux pad's buttons in the order of
//   its driver's input codes, different from pad to pad.  Which button is a
//   pad's Start cannot be told from the numbers, so none is taken for it:
//   there the pad steers with its d-pad (hat 0), or with its first two
//   axes (a stick, or a plain pad's d-pad), and the keyboard pauses and
//   ends the game.
#include "gamepad.h"
#include "snarvel.h"

// SDL 2's game-controller layout.
static const int CONTROLLER_BUTTONS = 21;   // at least this many, and no hat
static const int CONTROLLER_BACK = 4;
static const int CONTROLLER_START = 6;
static const int CONTROLLER_DPAD_UP = 11;
static const int CONTROLLER_DPAD_DOWN = 12;
static const int CONTROLLER_DPAD_LEFT = 13;
static const int CONTROLLER_DPAD_RIGHT = 14;

static int controller_layout(void)
{
    return SDL_JoystickNumHats(joystick) == 0 && SDL_JoystickNumButtons(joystick) >= CONTROLLER_BUTTONS;
}

int gamepad_button_for(int button)
{
    if (!controller_layout()) {
        return -1;
    }
    return button == BTN_START ? CONTROLLER_START : CONTROLLER_BACK;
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
