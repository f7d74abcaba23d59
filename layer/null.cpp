// The null platform: no screen to show, no input, and a clock that moves
// only as the game waits.  The template for a new platform, and what a
// program that needs the layer's SDL without a display links (the
// fuzzers, the score screen's reference picture).
#include "layer.h"

// Pixels as 0xRRGGBB, as most displays keep them.
const Uint32 PLATFORM_RMASK = 0x00ff0000;
const Uint32 PLATFORM_GMASK = 0x0000ff00;
const Uint32 PLATFORM_BMASK = 0x000000ff;
const Uint32 PLATFORM_OPAQUE = 0;

static Uint32 now;

int platform_start(int)
{
    return 1;
}

void platform_stop(void)
{
}

Uint32 platform_ticks(void)
{
    return now;
}

void platform_delay(Uint32 ms)
{
    now += ms;
}

void platform_title(const char *)
{
}

void platform_cursor(int)
{
}

int platform_open_screen(int, int)
{
    return 1;
}

void platform_show(const SDL_Surface *, int, int, int, int)
{
}

void platform_pump(void)
{
}
