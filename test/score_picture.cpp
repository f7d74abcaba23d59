// Writes the score screen the game draws for a score, from the digits.bmp
// of the folder it is started in, on the game's own SDL as the desktop
// runs it (layer/ on its null platform): what the handheld's framebuffer
// must show for the same sheet and score, pixel for pixel, in RGB565.
// Usage: score_picture SCORE > picture (320 x 240 x 2 bytes, little-endian)
#include <stdio.h>
#include <stdlib.h>

#include "sheet.h"
#include "game.h"

int main(int argc, char *argv[])
{
    if (argc != 2 || SDL_Init(SDL_INIT_VIDEO) < 0) {
        fprintf(stderr, "usage: score_picture SCORE\n");
        return 2;
    }
    screen = SDL_SetVideoMode(SCREEN_W, SCREEN_H, 0, SDL_FULLSCREEN | SDL_ANYFORMAT);
    white = SDL_MapRGB(screen->format, 255, 255, 255);
    black = SDL_MapRGB(screen->format, 0, 0, 0);
    digit_sheet = load_digit_sheet();
    score_screen((Uint32)strtoul(argv[1], NULL, 10));
    for (int y = 0; y < SCREEN_H; y++) {
        for (int x = 0; x < SCREEN_W; x++) {
            Uint32 p = ((Uint32 *)((Uint8 *)screen->pixels + y * screen->pitch))[x];
            const SDL_PixelFormat *f = screen->format;
            unsigned r = p >> f->Rshift & 0xff, g = p >> f->Gshift & 0xff, b = p >> f->Bshift & 0xff;
            unsigned v = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
            putchar(v & 0xff);
            putchar(v >> 8);
        }
    }
    return 0;
}
