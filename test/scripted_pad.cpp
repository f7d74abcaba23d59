// Preloaded into the real game for its memory-checked run: a player on the
// handheld's pad, where SDL's headless driver has none.
//
// The game sleeps WAIT_MS (50 ms) between polls only in the pause and in
// the waits after play; it never pauses here, so the first such sleep is
// the game-over wait and the next the final wait.  At each, the next poll
// brings a button-down with Start held.  Each press is told on stderr.
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

static int start_pending;
static int presses;

extern "C" void SDL_Delay(Uint32 ms)
{
    static void (*real)(Uint32) = (void (*)(Uint32))dlsym(RTLD_NEXT, "SDL_Delay");
    if (ms == 50) {
        start_pending = 1;
    }
    real(ms);
}

extern "C" int SDL_PollEvent(SDL_Event *event)
{
    static int (*real)(SDL_Event *) = (int (*)(SDL_Event *))dlsym(RTLD_NEXT, "SDL_PollEvent");
    if (!start_pending || event == NULL) {
        return real(event);
    }
    start_pending = 0;
    presses++;
    fprintf(stderr, "scripted pad: Start pressed in the %s\n",
            presses == 1 ? "game-over wait" : "final wait");
    memset(event, 0, sizeof *event);
    event->jbutton.type = SDL_JOYBUTTONDOWN;
    event->jbutton.button = 8;
    event->jbutton.state = SDL_PRESSED;
    return 1;
}

// Start is held all along; the game only asks at a button-down.
extern "C" Uint8 SDL_JoystickGetButton(SDL_Joystick *, int button)
{
    return button == 8;
}
