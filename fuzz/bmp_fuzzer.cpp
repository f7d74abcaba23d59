// Feeds arbitrary bytes straight to the game's own SDL_LoadBMP_RW
// (layer/bmp.cpp), with no sheet check in front of it: a library that
// parses files must refuse every malformed one by itself.  A picture it
// accepts has the size its header gives, no side over 4096, and every
// pixel of it can be read.
//
// The layer runs on its null platform (layer/null.cpp): the loader needs
// only the screen's format.  Built with libFuzzer, AddressSanitizer and
// UndefinedBehaviorSanitizer by fuzz/run.sh.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "layer.h"

static uint32_t le32(const uint8_t *p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SDL_RWops *stream = SDL_RWFromConstMem(data, (int)size);
    SDL_Surface *picture = SDL_LoadBMP_RW(stream, 1);
    if (picture == NULL) {
        return 0;
    }
    // Accepted: the file had a whole header, and the picture its size.
    if (size < 26 || picture->w < 1 || picture->w > 4096 || picture->h < 1 || picture->h > 4096) {
        abort();
    }
    if (le32(data + 14) != 12) {
        int32_t height = (int32_t)le32(data + 22);
        if ((int64_t)le32(data + 18) != picture->w || (height < 0 ? -(int64_t)height : height) != picture->h) {
            abort();
        }
    }
    uint32_t sum = 0;
    for (int y = 0; y < picture->h; y++) {
        const Uint32 *row = (const Uint32 *)((const Uint8 *)picture->pixels + y * picture->pitch);
        for (int x = 0; x < picture->w; x++) {
            sum += row[x];
        }
    }
    // Read, so that no reading of the pixels is left out.
    volatile uint32_t keep = sum;
    (void)keep;
    SDL_FreeSurface(picture);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The screen gives every loaded picture its format.
    return SDL_SetVideoMode(320, 240, 32, SDL_ANYFORMAT) ? 0 : 1;
}
