// The keys for the pad's buttons in a browser, numbered as the browser
// numbers them: the page passes its key codes on to the game as they are.
// The table is made from web/keys.txt, which the page's table comes from
// too (web/build.sh).
#include "keys.h"
#include "snarvel.h"

const struct key_button KEY_BUTTONS[] = {
#include "keys_browser.inc"
};
const int KEY_BUTTON_COUNT = sizeof KEY_BUTTONS / sizeof KEY_BUTTONS[0];
