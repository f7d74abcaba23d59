// Feeds arbitrary bytes to the game as "digits.bmp": through its own check,
// SDL's loader and the fallback to the built-in digits, and then draws a
// ten-digit score screen with whatever sheet the game ended up with.  A
// sheet the game accepts must show exactly what the tests' own BMP reader
// (test/bmp.cpp) reads in the same bytes.
//
// Built with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer by
// fuzz/run.sh; see the README for long runs.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "../test/bmp.h"
#include "game.h"
#include "sheet.h"
#include "snarvel.h"

// Every input is written out and read back as the game reads its sheet,
// thousands a second: in TMPDIR, which fuzz/run.sh points at memory where
// it can, since a disk's writes cost more than the fuzzing.
static char scratch[4096];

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
    const char *tmp = getenv("TMPDIR");
    snprintf(scratch, sizeof scratch, "%s/snarvel-fuzz-XXXXXX", tmp != NULL && *tmp != '\0' ? tmp : "/tmp");
    if (mkdtemp(scratch) == NULL || chdir(scratch) != 0) {
        perror("snarvel fuzzer: scratch directory");
        abort();
    }
    atexit(remove_scratch);
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        fprintf(stderr, "snarvel fuzzer: %s\n", SDL_GetError());
        abort();
    }
    // 32 bits, so that every colour of a sheet survives its conversion.
    screen = SDL_SetVideoMode(SCREEN_W, SCREEN_H, 32, SDL_ANYFORMAT);
    if (screen == NULL) {
        fprintf(stderr, "snarvel fuzzer: %s\n", SDL_GetError());
        abort();
    }
    white = SDL_MapRGB(screen->format, 255, 255, 255);
    black = SDL_MapRGB(screen->format, 0, 0, 0);
    return 0;
}

// The ten cells of an accepted sheet against an independent reading.
static void expect_read_as_decoded(SDL_Surface *sheet, const uint8_t *data, size_t size)
{
    bmp_picture picture;
    std::string why;
    if (!decode_bmp(data, size, picture, why)) {
        fprintf(stderr, "snarvel fuzzer: the game accepted a sheet the tests' reader refuses (%s)\n",
                why.c_str());
        abort();
    }
    // The game rounds a channel of fewer than 8 bits to the full range, the
    // reader repeats its bits: they differ by 1 at most.
    int tolerance = picture.channel_bits < 8 ? 1 : 0;
    SDL_LockSurface(sheet);
    for (int y = 0; y < GLYPH_H; y++) {
        for (int x = 0; x < 10 * GLYPH_W; x++) {
            Uint32 pixel = *(Uint32 *)((Uint8 *)sheet->pixels + y * sheet->pitch + x * 4);
            Uint8 r, g, b;
            SDL_GetRGB(pixel, sheet->format, &r, &g, &b);
            uint32_t want = picture.at(x, y);
            if (abs(r - (int)(want >> 16)) > tolerance || abs(g - (int)(want >> 8 & 255)) > tolerance
                || abs(b - (int)(want & 255)) > tolerance) {
                fprintf(stderr, "snarvel fuzzer: pixel (%d, %d) of an accepted sheet is %02x%02x%02x,"
                        " the tests' reader says %06x\n", x, y, r, g, b, (unsigned)want);
                abort();
            }
        }
    }
    SDL_UnlockSurface(sheet);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char why[SHEET_WHY_SIZE];
    SDL_Surface *sheet = read_digit_sheet(SDL_RWFromConstMem(data, (int)size), why);
    if (sheet != NULL) {
        expect_read_as_decoded(sheet, data, size);
        SDL_FreeSurface(sheet);
    }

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
