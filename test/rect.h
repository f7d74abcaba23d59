// A rectangle, as SDL 1.2's fields hold one, for the tests' fills and blits.
#ifndef TEST_RECT_H
#define TEST_RECT_H

#include <SDL.h>

inline SDL_Rect rect(int x, int y, int w, int h)
{
    SDL_Rect r;
    r.x = (Sint16)x;
    r.y = (Sint16)y;
    r.w = (Uint16)w;
    r.h = (Uint16)h;
    return r;
}

#endif
