// SDL_LoadBMP_RW for the BMPs the game's sheet check hands over: plain
// rows of 1 to 32 bits, with a palette at 8 bits or fewer, behind an OS/2
// or a Windows header (the check rewrites every other kind into these).
// Read into a surface of the screen's format.
//
// Any other file is refused, whatever it claims: every size and offset in
// it is checked against the file's own length, in arithmetic that cannot
// wrap, before anything is read through it.
#include <stdlib.h>
#include <string.h>

#include "layer.h"

// A loaded picture may be no larger than this either way.  Its headers and
// palette are no longer than the longest of each.
static const int BMP_MAX_SIDE = 4096;
static const int BMP_MAX_HEAD = 14 + 124 + 256 * 4;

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

// What the loader reads of a file, once it has been checked.
struct layout {
    int width, rows, top_down;
    Uint32 bpp, offset, stride;
    const Uint8 *palette;       // bpp <= 8
    Uint32 colours, entry;
};

// Reads and checks the headers, the first bytes of a file of `size`: 0
// when it is not a BMP of a kind read here, or is cut short of what they
// claim.  Nothing is allocated for a file before it passes.
static int parse(const Uint8 *d, long size, struct layout *l)
{
    if (d[0] != 'B' || d[1] != 'M') {
        return 0;
    }
    // Sizes as the file gives them, widened: no sum of them wraps, and
    // even the least height turns round.
    long long header = le32(d + 14);
    int os2 = header == 12;
    if (!os2 && (header < 40 || header > 124 || 14 + header > size)) {
        return 0;
    }
    long long width = os2 ? (long long)le16(d + 18) : (long long)(Sint32)le32(d + 18);
    long long height = os2 ? (long long)le16(d + 20) : (long long)(Sint32)le32(d + 22);
    long long rows = height < 0 ? -height : height;
    if (width <= 0 || width > BMP_MAX_SIDE || rows <= 0 || rows > BMP_MAX_SIDE) {
        return 0;
    }
    l->width = (int)width;
    l->rows = (int)rows;
    l->top_down = height < 0;
    l->bpp = os2 ? le16(d + 24) : le16(d + 28);
    Uint32 compression = os2 ? 0 : le32(d + 30);
    l->offset = le32(d + 10);
    int bits_known = l->bpp == 1 || l->bpp == 4 || l->bpp == 8 || l->bpp == 16 || l->bpp == 24 || l->bpp == 32;
    if (!bits_known || compression != 0) {
        return 0;
    }
    l->stride = ((Uint32)l->width * l->bpp + 31) / 32 * 4;
    if ((long long)l->offset > size || (long long)l->stride * l->rows > size - (long long)l->offset) {
        return 0;
    }
    l->palette = NULL;
    l->colours = l->entry = 0;
    if (l->bpp <= 8) {
        l->colours = os2 ? 1u << l->bpp : le32(d + 46);
        l->entry = os2 ? 3 : 4;
        if (l->colours == 0 || l->colours > 1u << l->bpp) {
            l->colours = 1u << l->bpp;
        }
        if (14 + header + (long long)l->colours * l->entry > size) {
            return 0;
        }
        l->palette = d + 14 + header;
    }
    return 1;
}

// Draws the file's rows, `pixels`, into `s`, top row first.
static void decode(const Uint8 *pixels, const struct layout *l, SDL_Surface *s)
{
    Uint32 masks[3] = { 0x7c00, 0x03e0, 0x001f };
    if (l->bpp == 32 || l->bpp == 24) {
        masks[0] = 0xff0000;
        masks[1] = 0xff00;
        masks[2] = 0xff;
    }
    Uint32 bpp = l->bpp;
    for (int r = 0; r < s->h; r++) {
        const Uint8 *row = pixels + l->stride * (Uint32)r;
        Uint32 *out = (Uint32 *)((Uint8 *)s->pixels + (l->top_down ? r : s->h - 1 - r) * s->pitch);
        for (int x = 0; x < s->w; x++) {
            Uint8 red, green, blue;
            if (bpp <= 8) {
                Uint32 bit = (Uint32)x * bpp;
                Uint32 index = row[bit / 8] >> (8 - bpp - bit % 8) & ((1u << bpp) - 1);
                const Uint8 *c = l->palette + l->entry * (index < l->colours ? index : 0);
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
}

// The picture a stream holds.  Only what it needs is read: its headers and
// palette, then its rows, so that what it takes of memory is bounded by the
// picture, however long the file.
static SDL_Surface *read_bmp(SDL_RWops *src)
{
    Uint8 head[BMP_MAX_HEAD];
    long size = src->seek(src, 0, RW_SEEK_END);
    if (size < 54 || src->seek(src, 0, RW_SEEK_SET) != 0) {
        return NULL;
    }
    rw_count first = (rw_count)(size < BMP_MAX_HEAD ? size : BMP_MAX_HEAD);
    struct layout l;
    if (src->read(src, head, 1, first) != first || !parse(head, size, &l)) {
        return NULL;
    }
    rw_count bytes = (rw_count)(l.stride * (Uint32)l.rows);
    Uint8 *pixels = (Uint8 *)malloc((size_t)bytes);
    SDL_Surface *surface = NULL;
    if (pixels && src->seek(src, (rw_offset)l.offset, RW_SEEK_SET) == (rw_offset)l.offset
        && src->read(src, pixels, 1, bytes) == bytes) {
        surface = layer_new_surface(l.width, l.rows);
        if (surface) {
            decode(pixels, &l, surface);
        }
    }
    free(pixels);
    return surface;
}

extern "C" SDL_Surface *SDL_LoadBMP_RW(SDL_RWops *src, int freesrc)
{
    if (src == NULL) {
        return NULL;
    }
    SDL_Surface *surface = read_bmp(src);
    if (freesrc) {
        src->close(src);
    }
    if (surface == NULL) {
        SDL_SetError("Couldn't read the BMP");
    }
    return surface;
}
