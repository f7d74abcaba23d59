// The keys that stand in for the pad's buttons, as this build's SDL numbers
// them: keys_sdl.cpp for SDL 1.2, web/keys_browser.cpp in a browser.
#ifndef KEYS_H
#define KEYS_H

#include <SDL.h>

struct key_button {
    SDLKey key;
    int button;                 // BTN_*
};

extern const struct key_button KEY_BUTTONS[];
extern const int KEY_BUTTON_COUNT;

#endif
