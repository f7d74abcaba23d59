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

extern "C" Uint32 SDL_GetTicks(void)
{
    return platform_ticks();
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
