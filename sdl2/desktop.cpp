// The desktop's side of the game's SDL 1.2 calls: what the shared layer
// (layer/) leaves to a platform, over SDL 2 (window.cpp).  Built into a
// libSDL-1.2.so.0 of the game's own, which the start script has the game
// load in place of the system's: the same game binary runs on this, on
// classic SDL 1.2 and on sdl12-compat.
//
// Keys arrive numbered as SDL 1.2 numbers them; the pad as joystick 0,
// numbered as SDL 2's game controllers are (the d-pad on buttons 11 to 14,
// Back on 4, Start on 6, the left stick on axes 0 and 1), with an event
// for every change, as SDL 1.2 sends them.
#include <dlfcn.h>
#include <libgen.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "layer.h"
#include "stage.h"
#include "window.h"
#include "words.h"

// The screen's pixels as the window wants them: 0xRRGGBB.
const Uint32 PLATFORM_RMASK = 0x00ff0000;
const Uint32 PLATFORM_GMASK = 0x0000ff00;
const Uint32 PLATFORM_BMASK = 0x000000ff;
const Uint32 PLATFORM_OPAQUE = 0;

// Keys with no character of their own, by their USB HID usage, which is
// SDL 2's scan code; keys with one are that character.
static const struct {
    int usage;
    SDLKey key;
} NAMED_KEYS[] = {
    { 79, SDLK_RIGHT }, { 80, SDLK_LEFT }, { 81, SDLK_DOWN }, { 82, SDLK_UP },
    { 88, SDLK_KP_ENTER }, { 58, SDLK_F1 }, { 59, SDLK_F2 }, { 60, SDLK_F3 }, { 61, SDLK_F4 },
    { 62, SDLK_F5 }, { 63, SDLK_F6 }, { 64, SDLK_F7 }, { 65, SDLK_F8 }, { 66, SDLK_F9 },
    { 67, SDLK_F10 }, { 68, SDLK_F11 }, { 69, SDLK_F12 }, { 73, SDLK_INSERT }, { 74, SDLK_HOME },
    { 75, SDLK_PAGEUP }, { 77, SDLK_END }, { 78, SDLK_PAGEDOWN }, { 57, SDLK_CAPSLOCK },
    { 224, SDLK_LCTRL }, { 225, SDLK_LSHIFT }, { 226, SDLK_LALT }, { 227, SDLK_LSUPER },
    { 228, SDLK_RCTRL }, { 229, SDLK_RSHIFT }, { 230, SDLK_RALT }, { 231, SDLK_RSUPER },
};
static const int NAMED_KEY_COUNT = sizeof NAMED_KEYS / sizeof NAMED_KEYS[0];

static SDLKey sdl12_key(const struct window_event *e)
{
    for (int i = 0; i < NAMED_KEY_COUNT; i++) {
        if (NAMED_KEYS[i].usage == e->scan_code) {
            return NAMED_KEYS[i].key;
        }
    }
    return (SDLKey)e->key;
}

// ---- What the game is doing, in words below the field, and the hold.

static enum stage stage = STAGE_PLAYING;
static int held;                // while the player is away from a game in play
static Uint32 held_ms;          // time spent held, which the game's clock leaves out

// The words for now, naming a pad's buttons while one is plugged in.
static const char *words(void)
{
    int buttons, axes;
    window_pad_size(&buttons, &axes);
    return words_for(stage, held, buttons > 0);
}

// Told by the game (sdl2/stage_desktop.cpp) as it enters a stage.
extern "C" __attribute__((visibility("default"))) void snarvel_hear_stage(int now)
{
    stage = (enum stage)now;
    window_words(words());
}

// Keys that never go on from a hold: on their own they are the desktop's
// (Alt+Tab back to the game among them), as the page's are the browser's.
static int desktops_own(SDLKey key)
{
    return (key >= SDLK_NUMLOCK && key <= SDLK_COMPOSE) || key == SDLK_TAB || (key >= SDLK_F1 && key <= SDLK_F15);
}

// What ends a hold: a key not the desktop's own, a click, a pad's button.
static int goes_on(const struct window_event *e)
{
    return (e->kind == WINDOW_KEY && e->down && !desktops_own(sdl12_key(e))) || e->kind == WINDOW_CLICK
        || (e->kind == WINDOW_PAD_BUTTON && e->down);
}

// The player's input, to the layer: queued, and held as it is.
static void pass_on(const struct window_event *e)
{
    switch (e->kind) {
    case WINDOW_QUIT:
        layer_quit();
        break;
    case WINDOW_KEY:
        layer_key(e->down, sdl12_key(e));
        break;
    case WINDOW_PAD_BUTTON:
        layer_pad_button(e->number, e->down);
        break;
    case WINDOW_PAD_AXIS:
        layer_pad_axis(e->number, e->value);
        break;
    case WINDOW_PAD_GONE:
        layer_pad_plug(0, 0);
        break;
    case WINDOW_CLICK:
    case WINDOW_AWAY:
        break;
    }
}

// The player has looked away.  Every key held is let go of in turn, as on
// the page.  A game in play is held, its clock stopped, until the player's
// next key, click or pad button, which only goes on (Escape, though, leaves
// at once); paused, crashed or on the score screen, the game waits for the
// player anyway.
static void away(void)
{
    int count;
    Uint8 *keys = SDL_GetKeyState(&count);
    for (int key = 0; key < count; key++) {
        if (keys[key]) {
            layer_key_up_in_turn((SDLKey)key);
        }
    }
    if (stage != STAGE_PLAYING) {
        return;
    }
    held = 1;
    window_words(words());
    Uint32 began = window_ticks();
    for (;;) {
        struct window_event e;
        if (!window_wait(&e, 100)) {
            continue;
        }
        if (goes_on(&e)) {
            if (e.kind == WINDOW_KEY && sdl12_key(&e) == SDLK_ESCAPE) {
                pass_on(&e);
            }
            break;
        }
        // Anything else (a key let go of, the desktop's own keys, the
        // stick, a quit) reaches the game as it would have.
        pass_on(&e);
        if (e.kind == WINDOW_QUIT) {
            break;
        }
    }
    held_ms += window_ticks() - began;
    held = 0;
    window_words(words());
}

// ---- What the shared layer asks of a platform.

int platform_open_screen(int w, int h)
{
    if (!window_open(w, h)) {
        SDL_SetError("%s", window_error());
        return 0;
    }
    return 1;
}

void platform_show(const SDL_Surface *screen, int x, int y, int w, int h)
{
    window_show((const uint32_t *)screen->pixels, screen->pitch, x, y, w, h);
}

void platform_pump(void)
{
    struct window_event e;
    while (window_next(&e)) {
        if (e.kind == WINDOW_AWAY) {
            away();
        } else {
            pass_on(&e);
        }
    }
    // A pad SDL 2 has just opened, or another in place of one unplugged.
    int buttons, axes;
    window_pad_size(&buttons, &axes);
    layer_pad_plug(buttons, axes);
}

int platform_start(int pads)
{
    if (!window_start(pads)) {
        SDL_SetError("%s", window_error());
        return 0;
    }
    return 1;
}

// The start script put this library's folder first on the library path,
// and may have named the video driver, for the game alone: they go again,
// so that whatever the game hands over to when it ends (the GP2X menu, if
// the machine has one) starts in the player's own environment and never
// loads this library.  SNARVEL_START_SET names what the script set that
// the player had not.
static void give_back_the_environment(void)
{
    Dl_info self;
    char mine[PATH_MAX], first[PATH_MAX];
    const char *path = getenv("LD_LIBRARY_PATH");
    if (path != NULL && dladdr((void *)give_back_the_environment, &self) && self.dli_fname != NULL &&
        realpath(self.dli_fname, mine) != NULL) {
        const char *colon = strchr(path, ':');
        size_t length = colon ? (size_t)(colon - path) : strlen(path);
        if (length < sizeof first) {
            memcpy(first, path, length);
            first[length] = '\0';
            char resolved[PATH_MAX];
            if (realpath(first, resolved) != NULL && strcmp(resolved, dirname(mine)) == 0) {
                if (colon != NULL && colon[1] != '\0') {
                    setenv("LD_LIBRARY_PATH", colon + 1, 1);
                } else {
                    unsetenv("LD_LIBRARY_PATH");
                }
            }
        }
    }
    const char *set = getenv("SNARVEL_START_SET");
    if (set != NULL) {
        char names[256];
        snprintf(names, sizeof names, "%s", set);
        for (char *name = strtok(names, " "); name != NULL; name = strtok(NULL, " ")) {
            unsetenv(name);
        }
        unsetenv("SNARVEL_START_SET");
    }
}

void platform_stop(void)
{
    window_stop();
    give_back_the_environment();
}

void platform_title(const char *title)
{
    window_title(title);
}

void platform_cursor(int shown)
{
    window_cursor(shown);
}

Uint32 platform_ticks(void)
{
    return window_ticks() - held_ms;
}

void platform_delay(Uint32 ms)
{
    window_delay(ms);
}
