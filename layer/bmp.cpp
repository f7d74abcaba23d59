// SDL_LoadBMP_RW for the BMPs the game's sheet check hands over: plain
// rows of 1 to 32 bits, with a palette at 8 bits or fewer, behind an OS/2
// or a Windows header (the check rewrites every other kind into these).
// Read into a surface of the screen's format.
#include <stdlib.h>
#include <string.h>

#include "layer.h"

// A loaded picture may be no larger than this either way.
static const int BMP_MAX_SIDE = 4096;

static Uint32 le16(const Uint8 *p)
{
    return p[0] | p[1] << 8;
}

static Uint32 le32(const Uint8 *p)
{
    return le16(p) | le16(p + 2) << 16;
}

// A channel of a mask's bits, widened to 8 by repeating its bits.
static Uint8 channel(Uint32 pixel, Uint32 mask)
{
    int shift = 0, bits = 0;
    while (!(mask >> shift & 1)) {
        shift++;
    }
    while (shift + bits < 32 && mask >> (shift + bits) & 1) {
        bits++;
    }
    Uint32 v = (pixel & mask) >> shift, wide = 0;
    int filled = 0;
    for (; filled < 8; filled += bits) {
        wide = wide << bits | v;
    }
    return (Uint8)(wide >> (filled - 8));
}

// The whole stream, in memory the caller frees; NULL when it cannot be read.
static Uint8 *read_all(SDL_RWops *src, long *size)
{
    *size = src->seek(src, 0, RW_SEEK_END);
    if (*size < 54 || src->seek(src, 0, RW_SEEK_SET) != 0) {
        return NULL;
    }
    Uint8 *data = (Uint8 *)malloc((size_t)*size);
    if (data && src->read(src, data, 1, (rw_count)*size) != (rw_count)*size) {
        free(data);
        data = NULL;
    }
    return data;
}

// Decodes the file's rows into `s`, top row first; 0 when it is not a BMP
// of a kind read here.
static int decode(const Uint8 *d, long size, int top_down, SDL_Surface *s)
{
    Uint32 header = le32(d + 14);
    int os2 = header == 12;
    Uint32 bpp = os2 ? le16(d + 24) : le16(d + 28);
    Uint32 compression = os2 ? 0 : le32(d + 30);
    Uint32 offset = le32(d + 10);
    Uint32 stride = ((Uint32)s->w * bpp + 31) / 32 * 4;
    int bits_known = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
    if (!bits_known || compression != 0 || offset > (Uint32)size
        || ((Uint32)size - offset) / stride < (Uint32)s->h) {
        return 0;
    }
    Uint32 masks[3] = { 0x7c00, 0x03e0, 0x001f };
    if (bpp == 32 || bpp == 24) {
        masks[0] = 0xff0000;
        masks[1] = 0xff00;
        masks[2] = 0xff;
    }
    Uint32 colours = os2 ? 1u << bpp : le32(d + 46);
    Uint32 entry = os2 ? 3 : 4;
    if (bpp <= 8 && (colours == 0 || colours > 1u << bpp)) {
        colours = 1u << bpp;
    }
    const Uint8 *palette = d + 14 + header;
    if (bpp <= 8 && 14 + header + colours * entry > (Uint32)size) {
        return 0;
    }
    for (int r = 0; r < s->h; r++) {
        const Uint8 *row = d + offset + stride * (Uint32)r;
        Uint32 *out = (Uint32 *)((Uint8 *)s->pixels + (top_down ? r : s->h - 1 - r) * s->pitch);
        for (int x = 0; x < s->w; x++) {
            Uint8 red, green, blue;
            if (bpp <= 8) {
                Uint32 bit = (Uint32)x * bpp;
                Uint32 index = row[bit / 8] >> (8 - bpp - bit % 8) & ((1u << bpp) - 1);
                const Uint8 *c = palette + entry * (index < colours ? index : 0);
                red = c[2];
                green = c[1];
                blue = c[0];
            } else {
                const Uint8 *p = row + x * (bpp / 8);
                Uint32 v = bpp == 16 ? le16(p) : bpp == 24 ? (Uint32)(p[0] | p[1] << 8 | p[2] << 16) : le32(p);
                red = channel(v, masks[0]);
                green = channel(v, masks[1]);
                blue = channel(v, masks[2]);
            }
            out[x] = SDL_MapRGB(s->format, red, green, blue);
        }
    }
    return 1;
}

extern "C" SDL_Surface *SDL_LoadBMP_RW(SDL_RWops *src, int freesrc)
{
    if (src == NULL) {
        return NULL;
    }
    long size;
    Uint8 *data = read_all(src, &size);
    if (freesrc) {
        src->close(src);
    }
    SDL_Surface *surface = NULL;
    if (data && data[0] == 'B' && data[1] == 'M') {
        int os2 = le32(data + 14) == 12;
        int width = os2 ? (int)le16(data + 18) : (int)le32(data + 18);
        int height = os2 ? (int)le16(data + 20) : (int)le32(data + 22);
        int rows = height < 0 ? -height : height;
        if (width > 0 && width <= BMP_MAX_SIDE && rows > 0 && rows <= BMP_MAX_SIDE) {
            surface = layer_new_surface(width, rows);
        }
        if (surface && !decode(data, size, height < 0, surface)) {
            SDL_FreeSurface(surface);
            surface = NULL;
        }
    }
    if (surface == NULL) {
        SDL_SetError("Couldn't read the BMP");
    }
    free(data);
    return surface;
}
