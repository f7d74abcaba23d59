// Feeds arbitrary bytes to the game as "digits.bmp": through its own check,
// SDL's loader and the fallback to the built-in digits, and then draws a
// ten-digit score screen with whatever sheet the game ended up with.
//
// Built with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer by
// fuzz/run.sh; see the README for long runs.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "game.h"
#include "snarvel.h"

static char scratch[] = "/tmp/snarvel-fuzz-XXXXXX";

static void remove_scratch(void)
{
    unlink("digits.bmp");
    rmdir(scratch);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The game reads its sheet from the working directory: give it one of
    // its own.
    if (mkdtemp(scratch) == NULL || chdir(scratch) != 0) {
        perror("snarvel fuzzer: scratch directory");
        abort();
    }
    atexit(remove_scratch);
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        fprintf(stderr, "snarvel fuzzer: %s\n", SDL_GetError());
        abort();
    }
    screen = SDL_SetVideoMode(SCREEN_W, SCREEN_H, 0, SDL_ANYFORMAT);
    if (screen == NULL) {
        fprintf(stderr, "snarvel fuzzer: %s\n", SDL_GetError());
        abort();
    }
    white = SDL_MapRGB(screen->format, 255, 255, 255);
    black = SDL_MapRGB(screen->format, 0, 0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *f = fopen("digits.bmp", "wb");
    if (f == NULL || fwrite(data, 1, size, f) != size || fclose(f) != 0) {
        perror("snarvel fuzzer: digits.bmp");
        abort();
    }
    digit_sheet = load_digit_sheet();
    // The score screen reads the ten cells: a sheet the game kept must hold them.
    if (digit_sheet != NULL && (digit_sheet->w < 10 * GLYPH_W || digit_sheet->h < GLYPH_H)) {
        fprintf(stderr, "snarvel fuzzer: kept a %dx%d sheet\n", digit_sheet->w, digit_sheet->h);
        abort();
    }
    score_screen(1234567890);
    SDL_FreeSurface(digit_sheet);
    digit_sheet = NULL;
    return 0;
}
