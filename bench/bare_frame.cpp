/*
 * Plots one pixel, reads it back, then sleeps out whatever is left before the shared `deadline`.
 */
#include "bare_frame.h"

static Uint32 deadline;

Uint32 bare_wait(void)
{
    Uint32 now = SDL_GetTicks();
    // Armed at 1000, the deadline is 1030: a call at 1012 returns 18, one at 1031 returns 0 and
    // sets 1061.
    if (deadline > now) {
        return deadline - now;
    }
    deadline = now + 30;
    return 0;
}

Uint32 bare_frame(SDL_Surface *s, int x, int y, Uint32 colour, SDL_Event *event)
{
    if (SDL_MUSTLOCK(s)) {
        SDL_LockSurface(s);
    }
    // The pitch is in bytes and may exceed the row's pixels.
    Uint8 *p = (Uint8 *)s->pixels + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 back = 0;
    switch (s->format->BytesPerPixel) {
    case 1:
        *p = (Uint8)colour;
        back = *p;
        break;
    case 2:
        *(Uint16 *)p = (Uint16)colour;
        back = *(Uint16 *)p;
        break;
    case 3:
        p[0] = (Uint8)colour;
        p[1] = (Uint8)(colour >> 8);
        p[2] = (Uint8)(colour >> 16);
        back = p[0] | p[1] << 8 | p[2] << 16;
        break;
    case 4:
        *(Uint32 *)p = colour;
        back = *(Uint32 *)p;
        break;
    }
    if (SDL_MUSTLOCK(s)) {
        SDL_UnlockSurface(s);
    }
    // SDL wants the surface unlocked before an update.
    SDL_UpdateRect(s, x, y, 1, 1);
    SDL_Delay(bare_wait());
    SDL_PollEvent(event);
    return back;
}
