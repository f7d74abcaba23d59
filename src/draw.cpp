// Pixel access in every pixel width SDL offers, and the target marker.
#include "draw.h"
#include "snarvel.h"

// The marker's painted pixels, row by row from y - 2 to y + 2.
static const char *const MARKER[5] = {
    "#####",
    ".###.",
    "..#..",
    ".###.",
    "#####",
};

static Uint8 *pixel_address(int x, int y)
{
    // pitch is a row's length in bytes and may include padding, so y steps by it and not by the
    // width: at 2 bytes a pixel, (3, 2) lies 2 * pitch + 6 bytes in.
    return (Uint8 *)screen->pixels + y * screen->pitch
        + x * screen->format->BytesPerPixel;
}

void lock_screen(void)
{
    if (SDL_MUSTLOCK(screen)) {
        SDL_LockSurface(screen);
    }
}

void unlock_screen(void)
{
    if (SDL_MUSTLOCK(screen)) {
        SDL_UnlockSurface(screen);
    }
}

void put_pixel(int x, int y, Uint32 colour)
{
    if (x < 0 || y < 0 || x >= SCREEN_W || y >= SCREEN_H) {
        return;
    }
    Uint8 *p = pixel_address(x, y);
    switch (screen->format->BytesPerPixel) {
    case 1:
        *p = (Uint8)colour;
        break;
    case 2:
        *(Uint16 *)p = (Uint16)colour;
        break;
    case 3:
        // Least significant byte first on every machine.
        p[0] = (Uint8)colour;
        // 0x123456 is stored as 56, 34, 12; get_pixel must join the bytes in this same order, or
        // play_frame's comparison with white fails.
        p[1] = (Uint8)(colour >> 8);
        p[2] = (Uint8)(colour >> 16);
        break;
    case 4:
        *(Uint32 *)p = colour;
        break;
    }
}

Uint32 get_pixel(int x, int y)
{
    // Unlike put_pixel this checks no bounds; play_frame may call it because move_head has already
    // wrapped the head onto the screen.
    const Uint8 *p = pixel_address(x, y);
    switch (screen->format->BytesPerPixel) {
    case 1:
        return *p;
    case 2:
        return *(const Uint16 *)p;
    case 3:
        return p[0] | p[1] << 8 | p[2] << 16;
    case 4:
        return *(const Uint32 *)p;
    }
    return 0;
}

Uint32 get_pixel_locked(int x, int y)
{
    lock_screen();
    Uint32 p = get_pixel(x, y);
    unlock_screen();
    return p;
}

void draw_target(int x, int y, Uint32 colour)
{
    lock_screen();
    for (int row = 0; row < 5; row++) {
        for (int col = 0; col < 5; col++) {
            if (MARKER[row][col] == '#') {
                put_pixel(x - 2 + col, y - 2 + row, colour);
            }
        }
    }
    // The lock has to go before SDL_UpdateRect, which must not run on a locked screen.
    unlock_screen();
    // This rectangle is not clipped as put_pixel's points are, so the whole box must be on the
    // screen; place_target sees to that.
    SDL_UpdateRect(screen, x - 2, y - 2, 5, 5);
}
