// Starting and stopping SDL, its clock, and what it says of the window,
// answered as SDL 1.2 answers: the clock and the wait work before SDL_Init
// and after SDL_Quit, and SDL_ShowCursor tells the state before the call.
#include "layer.h"

static int cursor_shown = 1;

extern "C" int SDL_Init(Uint32 flags)
{
    return platform_start((flags & SDL_INIT_JOYSTICK) != 0) ? 0 : -1;
}

extern "C" void SDL_Quit(void)
{
    platform_stop();
}

// The platform's clock, made one that never goes back: the handheld's is
// the time of day, which its owner may set back, and a game that waits
// for a deadline on a clock that went back an hour would wait that hour.
// A step forward is kept; a step back is not counted, and the clock goes
// on from where it stood.
static Uint32 last_read;        // the platform's clock when last read
static Uint32 ticks;            // what SDL_GetTicks last answered
static int clock_read;

extern "C" Uint32 SDL_GetTicks(void)
{
    Uint32 now = platform_ticks();
    // Read as a difference, the clock wraps at 2^32 ms as SDL 1.2's does.
    Uint32 step = now - last_read;
    if (!clock_read) {
        clock_read = 1;
        ticks = now;
    } else if (step < 0x80000000u) {
        ticks += step;
    }
    last_read = now;
    return ticks;
}

extern "C" void SDL_Delay(Uint32 ms)
{
    platform_delay(ms);
}

extern "C" void SDL_WM_SetCaption(const char *title, const char *)
{
    platform_title(title ? title : "");
}

// A toggle of -1 only asks.
extern "C" int SDL_ShowCursor(int toggle)
{
    int was = cursor_shown;
    if (toggle >= 0) {
        cursor_shown = toggle != 0;
        platform_cursor(cursor_shown);
    }
    return was;
}
