// The desktop keyboard's keys for the pad's buttons, as SDL 1.2 numbers them.
#include "keys.h"
#include "snarvel.h"

const struct key_button KEY_BUTTONS[] = {
    { SDLK_UP, BTN_UP },
    { SDLK_LEFT, BTN_LEFT },
    { SDLK_DOWN, BTN_DOWN },
    { SDLK_RIGHT, BTN_RIGHT },
    { SDLK_RETURN, BTN_START },
    { SDLK_KP_ENTER, BTN_START },
    { SDLK_SPACE, BTN_SELECT },
};
const int KEY_BUTTON_COUNT = sizeof KEY_BUTTONS / sizeof KEY_BUTTONS[0];
