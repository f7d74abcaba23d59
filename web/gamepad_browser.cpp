// A gamepad in a browser, which the browser numbers in its standard layout
// (the W3C Gamepad API's "standard" mapping): Back or Select on button 8,
// Start on 9, the d-pad on 12 (up), 13 (down), 14 (left) and 15 (right),
// the left stick on axes 0 and 1.  It has no hat.
#include "gamepad.h"
#include "snarvel.h"

static const int STANDARD_BACK = 8;
static const int STANDARD_START = 9;
static const int STANDARD_DPAD_UP = 12;
static const int STANDARD_DPAD_DOWN = 13;
static const int STANDARD_DPAD_LEFT = 14;
static const int STANDARD_DPAD_RIGHT = 15;

int gamepad_button_for(int button)
{
    return button == BTN_START ? STANDARD_START : STANDARD_BACK;
}

int gamepad_dpad_held(int button)
{
    int dpad = button == BTN_UP ? STANDARD_DPAD_UP
        : button == BTN_DOWN ? STANDARD_DPAD_DOWN
        : button == BTN_LEFT ? STANDARD_DPAD_LEFT : STANDARD_DPAD_RIGHT;
    return SDL_JoystickGetButton(joystick, dpad);
}
