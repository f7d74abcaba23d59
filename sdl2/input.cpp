// The desktop's input over SDL 2, for the game's SDL 1.2 calls
// (desktop.cpp): keys, clicks, the window's close button and pads, each
// turned into a window_event.  Pads are read through SDL 2's game
// controllers, which know nearly every pad by its mapping.  What happens to
// the window itself is the window's (window.cpp).
#include <SDL2/SDL.h>

#include <string.h>

#include "sdl2_calls.h"
#include "window.h"
#include "window_input.h"

static SDL_GameController *pad;
static SDL_JoystickID pad_id = -1;

void input_stop(void)
{
    pad = NULL;
    pad_id = -1;
}

static void open_pad(int index)
{
    if (pad == NULL && sdl.IsGameController(index)) {
        pad = sdl.GameControllerOpen(index);
        pad_id = pad ? sdl.JoystickInstanceID(sdl.GameControllerGetJoystick(pad)) : -1;
    }
}

void window_pad_size(int *buttons, int *axes)
{
    *buttons = pad ? SDL_CONTROLLER_BUTTON_MAX : 0;
    *axes = pad ? SDL_CONTROLLER_AXIS_MAX : 0;
}

// What an SDL 2 event is to the game, in `event`; 0 for nothing.
static int take(const SDL_Event &e, struct window_event *event)
{
    memset(event, 0, sizeof *event);
    switch (e.type) {
    case SDL_QUIT:
        event->kind = WINDOW_QUIT;
        return 1;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // SDL 1.2 sends no repeats unless asked, and the game never asks.
        if (e.key.repeat) {
            return 0;
        }
        event->kind = WINDOW_KEY;
        event->down = e.type == SDL_KEYDOWN;
        event->key = e.key.keysym.sym < 128 ? e.key.keysym.sym : 0;
        event->scan_code = e.key.keysym.scancode;
        return 1;
    case SDL_MOUSEBUTTONDOWN:
        event->kind = WINDOW_CLICK;
        return 1;
    case SDL_WINDOWEVENT:
        if (window_changed(&e.window)) {
            event->kind = WINDOW_AWAY;
            return 1;
        }
        return 0;
    case SDL_CONTROLLERDEVICEADDED:
        open_pad(e.cdevice.which);
        return 0;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (pad != NULL && e.cdevice.which == pad_id) {
            sdl.GameControllerClose(pad);
            pad = NULL;
            pad_id = -1;
            for (int i = 0; i < sdl.NumJoysticks() && pad == NULL; i++) {
                open_pad(i);
            }
            event->kind = WINDOW_PAD_GONE;
            return 1;
        }
        return 0;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (e.cbutton.which != pad_id) {
            return 0;
        }
        event->kind = WINDOW_PAD_BUTTON;
        event->down = e.type == SDL_CONTROLLERBUTTONDOWN;
        event->number = e.cbutton.button;
        return 1;
    case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.which != pad_id) {
            return 0;
        }
        event->kind = WINDOW_PAD_AXIS;
        event->number = e.caxis.axis;
        event->value = e.caxis.value;
        return 1;
    }
    return 0;
}

int window_next(struct window_event *event)
{
    SDL_Event e;
    while (window_started() && sdl.PollEvent(&e)) {
        if (take(e, event)) {
            return 1;
        }
    }
    return 0;
}

int window_wait(struct window_event *event, int ms)
{
    SDL_Event e;
    return window_started() && sdl.WaitEventTimeout(&e, ms) && take(e, event);
}
