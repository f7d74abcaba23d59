// The keys for the pad's buttons as Emscripten's SDL numbers them in a
// browser: a key without a character of its own is its scan code plus 1024.
#include "keys.h"
#include "snarvel.h"

static const SDLKey BROWSER_SCAN_CODE = 1 << 10;

const struct key_button KEY_BUTTONS[] = {
    { BROWSER_SCAN_CODE | 82, BTN_UP },
    { BROWSER_SCAN_CODE | 80, BTN_LEFT },
    { BROWSER_SCAN_CODE | 81, BTN_DOWN },
    { BROWSER_SCAN_CODE | 79, BTN_RIGHT },
    { 13, BTN_START },          // Return, and the keypad's Enter
    { 32, BTN_SELECT },         // Space
};
const int KEY_BUTTON_COUNT = sizeof KEY_BUTTONS / sizeof KEY_BUTTONS[0];
