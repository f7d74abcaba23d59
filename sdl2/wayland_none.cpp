// No Wayland: where the library is built without Wayland's client library,
// every window's picture is SDL 2's own.
#include "wayland.h"

int wayland(SDL_Window *)
{
    return 0;
}

SDL_Surface *wayland_picture(SDL_Window *)
{
    return NULL;
}

void wayland_send(const SDL_Rect *)
{
}

void wayland_stop(void)
{
}
