// The desktop keyboard standing in for the handheld's pad.  This is the only
// place that knows about keys; the handheld has none, so there everything
// passes straight through to joystick 0.
#include "input.h"
#include "snarvel.h"

static const struct {
    SDLKey key;
    int button;
} KEY_BUTTONS[] = {
    { SDLK_UP, BTN_UP },
    { SDLK_LEFT, BTN_LEFT },
    { SDLK_DOWN, BTN_DOWN },
    { SDLK_RIGHT, BTN_RIGHT },
    { SDLK_RETURN, BTN_START },
    { SDLK_KP_ENTER, BTN_START },
    { SDLK_SPACE, BTN_SELECT },
};
static const int KEY_BUTTON_COUNT = sizeof KEY_BUTTONS / sizeof KEY_BUTTONS[0];

// The button a key stands for, or -1.
static int key_button(SDLKey key)
{
    for (int i = 0; i < KEY_BUTTON_COUNT; i++) {
        if (KEY_BUTTONS[i].key == key) {
            return KEY_BUTTONS[i].button;
        }
    }
    return -1;
}

static int key_held(int button)
{
    const Uint8 *keys = SDL_GetKeyState(NULL);
    for (int i = 0; i < KEY_BUTTON_COUNT; i++) {
        if (KEY_BUTTONS[i].button == button && keys[KEY_BUTTONS[i].key]) {
            return 1;
        }
    }
    return 0;
}

int poll_input(SDL_Event *event)
{
    if (!SDL_PollEvent(event)) {
        return 0;
    }
    if (event->type == SDL_KEYDOWN) {
        SDLKey key = event->key.keysym.sym;
        int button = key_button(key);
        if (key == SDLK_ESCAPE) {
            // The desktop's own way out of a full-screen window, which has
            // no close button: it leaves at once from anywhere, as a second
            // quit would, where a single quit after a crash still waits.
            quit_to_launcher();
        } else if (button >= 0) {
            SDL_JoyButtonEvent press;
            press.type = SDL_JOYBUTTONDOWN;
            press.which = 0;
            press.button = (Uint8)button;
            press.state = SDL_PRESSED;
            event->jbutton = press;
        }
    }
    return 1;
}

int button_held(int button)
{
    return SDL_JoystickGetButton(joystick, button) || key_held(button);
}
