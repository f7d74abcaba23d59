// Checking and reading the digit sheet.
//
// SDL's BMP loaders believe a file's header: they allocate whatever picture
// it claims and read past the end of a short file.  Classic SDL 1.2 also
// reads a palette from the wrong place behind a header longer than 40 bytes
// (what ImageMagick and image editors write), takes the bytes after the
// first 40 for colour masks, reads palette indices past the end of the
// palette, and reads no run-length encoding at all; sdl12-compat does none
// of that.  So the game reads the header first and refuses what it cannot
// vouch for, and every palette or run-length sheet is rewritten in memory in
// the one form both runtimes read alike (a 40-byte header, the palette,
// plain rows) before SDL's loader reads it.  So is every sheet with colour
// masks, as plain 24-bit rows: sdl12-compat refuses most orders of the
// channels, and classic SDL reads them all but converts some to the
// display's format as others (red in the display's place, green and blue
// elsewhere).  So is every other 16-bit sheet, whose channels classic SDL
// widens by a shift (white shows as 248, 248, 248) and sdl12-compat to the
// full range.  The result is converted to the display's format once, at
// start-up.
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sheet.h"
#include "snarvel.h"

// The largest sheet the game reads: a few megabytes, whatever a header claims.
static const int SHEET_MAX_W = 1024;
static const int SHEET_MAX_H = 1024;

// Compression methods a BMP header names.
static const Uint32 BI_RGB = 0;         // plain rows
static const Uint32 BI_RLE8 = 1;        // runs of 8-bit indices
static const Uint32 BI_RLE4 = 2;        // runs of 4-bit indices
static const Uint32 BI_BITFIELDS = 3;   // plain rows, with colour masks

static const Uint32 FILE_HEADER = 14;   // "BM", the file's size, the pixels' offset
static const Uint32 CORE_HEADER = 12;   // OS/2's: 16-bit sizes, 3-byte palette entries
static const Uint32 INFO_HEADER = 40;   // Windows'; the longer ones extend it
// A 40-byte header's red, green and blue masks follow it; longer headers
// hold them in the same place, and from 56 bytes an alpha mask after them.
static const Uint32 MASKS_AT = FILE_HEADER + INFO_HEADER;
static const Uint32 MASKS_END = MASKS_AT + 12;

// The shipped digit sheet, built in so that a score can always be shown.
static const unsigned char BUILTIN_DIGITS[] = {
#include "digits_bmp.inc"
};

// What the check learns of a sheet.
struct sheet_layout {
    Uint32 size;                // bytes in the file
    Uint32 header;              // bytes of its info header
    Uint32 offset;              // where its pixels start
    int width;
    int height;                 // negative when its rows run top-down
    Uint32 bpp;                 // bits per pixel
    Uint32 compression;         // BI_*
    Uint32 colours;             // palette entries, at 8 bits a pixel or fewer
    Uint32 entry;               // bytes a palette entry
    Uint32 rows;                // the height's magnitude
    Uint32 stride;              // bytes a plain row, padded to four
    Uint32 masks[3];            // red, green and blue, with colour masks or at 16 bits
};

// A palette, run-length, colour-mask or 16-bit sheet rewritten for SDL; the largest
// is 24-bit or 8-bit with 256 colours, 1024x1024.  Static, as the game
// allocates nothing itself: untouched, it costs no memory.
static Uint8 plain_sheet[FILE_HEADER + INFO_HEADER + 256 * 4 + SHEET_MAX_W * 3 * SHEET_MAX_H];

static Uint32 le16(const Uint8 *p)
{
    return p[0] | p[1] << 8;
}

static Uint32 le32(const Uint8 *p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | (Uint32)p[3] << 24;
}

static void put_le16(Uint8 *p, Uint32 v)
{
    p[0] = (Uint8)v;
    p[1] = (Uint8)(v >> 8);
}

static void put_le32(Uint8 *p, Uint32 v)
{
    put_le16(p, v);
    put_le16(p + 2, v >> 16);
}

// Keeps the reason and answers "no".
static int refuse(char *why, const char *reason)
{
    strncpy(why, reason, SHEET_WHY_SIZE - 1);
    why[SHEET_WHY_SIZE - 1] = '\0';
    return 0;
}

// Objects read, never negative (classic SDL answers -1 on an error).
static Uint32 read_some(SDL_RWops *stream, void *to, int size, int count)
{
    int got = SDL_RWread(stream, to, size, count);
    return got > 0 ? (Uint32)got : 0;
}

// One colour channel: a single run of one to eight bits inside the pixel.
static int plain_mask(Uint32 mask, Uint32 bpp)
{
    if (mask == 0 || (bpp < 32 && mask >> bpp != 0)) {
        return 0;
    }
    while (!(mask & 1)) {
        mask >>= 1;
    }
    int bits = 0;
    while (mask & 1) {
        mask >>= 1;
        bits++;
    }
    return mask == 0 && bits <= 8;
}

// The game reads each channel itself, as one run of at most 8 bits.  Masks
// that overlap, alpha's among them (in a header of 56 bytes or more), say
// nothing clear about a pixel's colour.
static int plain_masks(const struct sheet_layout *l, Uint32 alpha)
{
    Uint32 r = l->masks[0], g = l->masks[1], b = l->masks[2];
    return plain_mask(r, l->bpp) && plain_mask(g, l->bpp) && plain_mask(b, l->bpp)
        && (alpha == 0 || plain_mask(alpha, l->bpp)) && !(r & g) && !(r & b) && !(g & b)
        && !(alpha & (r | g | b));
}

// Reads the header, and says whether SDL may be given the sheet: a BMP of a
// sensible size, in a depth and compression the game reads, whose header,
// masks, palette and pixels all lie in the file where they should.
static int check_sheet(SDL_RWops *stream, struct sheet_layout *l, char *why)
{
    Uint8 head[MASKS_END + 4];
    memset(head, 0, sizeof head);
    int size = SDL_RWseek(stream, 0, RW_SEEK_END);
    if (size < 0 || SDL_RWseek(stream, 0, RW_SEEK_SET) != 0
        || read_some(stream, head, 1, 18) != 18 || head[0] != 'B' || head[1] != 'M') {
        return refuse(why, "it is not a BMP file");
    }
    Uint32 have = 18 + read_some(stream, head + 18, 1, sizeof head - 18);
    l->size = (Uint32)size;
    l->header = le32(head + 14);
    int core = l->header == CORE_HEADER;
    if (!core && l->header != 40 && l->header != 52 && l->header != 56 && l->header != 108
        && l->header != 124) {
        return refuse(why, "its header is of an unknown kind");
    }
    if (l->size < FILE_HEADER + l->header || have < FILE_HEADER + (core ? CORE_HEADER : INFO_HEADER)) {
        return refuse(why, "it ends inside its header");
    }
    l->offset = le32(head + 10);
    l->width = core ? (int)le16(head + 18) : (int)(Sint32)le32(head + 18);
    l->height = core ? (int)le16(head + 20) : (int)(Sint32)le32(head + 22);
    l->bpp = core ? le16(head + 24) : le16(head + 28);
    l->compression = core ? BI_RGB : le32(head + 30);
    Uint32 claimed = core ? 0 : le32(head + 46);
    l->entry = core ? 3 : 4;

    if (l->width < 10 * GLYPH_W || l->width > SHEET_MAX_W || l->height < -SHEET_MAX_H
        || l->height > SHEET_MAX_H || (l->height > -GLYPH_H && l->height < GLYPH_H)) {
        sprintf(why, "its header claims %dx%d pixels; a sheet has from %dx%d to %dx%d",
                l->width, l->height, 10 * GLYPH_W, GLYPH_H, SHEET_MAX_W, SHEET_MAX_H);
        return 0;
    }
    l->rows = (Uint32)(l->height < 0 ? -l->height : l->height);
    if (l->bpp != 1 && l->bpp != 4 && l->bpp != 8 && l->bpp != 16 && l->bpp != 24 && l->bpp != 32) {
        sprintf(why, "it has %u bits per pixel", (unsigned)l->bpp);
        return 0;
    }
    l->stride = ((Uint32)l->width * l->bpp + 31) / 32 * 4;

    int rle = l->compression == BI_RLE8 || l->compression == BI_RLE4;
    if (l->compression > BI_BITFIELDS) {
        sprintf(why, "it is compressed in a way the game does not read (method %u)",
                (unsigned)l->compression);
        return 0;
    }
    if ((l->compression == BI_RLE8 && l->bpp != 8) || (l->compression == BI_RLE4 && l->bpp != 4)
        || (l->compression == BI_BITFIELDS && l->bpp != 16 && l->bpp != 32)) {
        sprintf(why, "its compression (method %u) does not go with %u bits per pixel",
                (unsigned)l->compression, (unsigned)l->bpp);
        return 0;
    }
    if (rle && l->height < 0) {
        return refuse(why, "it is run-length encoded and top-down, which BMP does not allow");
    }
    if (l->bpp == 16 && l->compression == BI_RGB) {
        // Five bits a channel, red highest.
        l->masks[0] = 0x7c00;
        l->masks[1] = 0x03e0;
        l->masks[2] = 0x001f;
    }

    // Where the pixels may start: after the header, the masks and the palette.
    Uint32 start = FILE_HEADER + l->header;
    l->colours = 0;
    if (l->bpp <= 8) {
        Uint32 most = 1u << l->bpp;
        if (claimed > most) {
            sprintf(why, "its palette claims %u colours for %u bits per pixel",
                    (unsigned)claimed, (unsigned)l->bpp);
            return 0;
        }
        l->colours = claimed ? claimed : most;
        start += l->colours * l->entry;
        if (l->size < start) {
            return refuse(why, "it ends inside its palette");
        }
    }
    if (l->compression == BI_BITFIELDS) {
        if (start < MASKS_END) {
            start = MASKS_END;
        }
        if (have < MASKS_END) {
            return refuse(why, "it ends inside its colour masks");
        }
        for (int i = 0; i < 3; i++) {
            l->masks[i] = le32(head + MASKS_AT + 4 * i);
        }
        if (!plain_masks(l, l->header >= 56 ? le32(head + MASKS_END) : 0)) {
            return refuse(why, "its colour masks are not separate channels of at most 8 bits");
        }
    }
    if (l->offset < FILE_HEADER + l->header) {
        return refuse(why, "its pixels start inside its header");
    }
    if (l->offset < start) {
        return refuse(why, l->bpp <= 8 ? "its pixels start inside its palette"
                                       : "its pixels start inside its colour masks");
    }
    // Classic SDL 1.2 takes whatever lies between a 16- or 32-bit header and
    // its pixels for colour masks.
    if (l->compression == BI_RGB && (l->bpp == 16 || l->bpp == 32)
        && l->offset != FILE_HEADER + l->header) {
        return refuse(why, "its pixels do not follow its header, as they must at 16 and 32 bits");
    }
    if (l->offset > l->size || (!rle && (l->size - l->offset) / l->stride < l->rows)) {
        return refuse(why, "it ends before its last row of pixels");
    }
    return 1;
}

// The palette index of pixel x in a plain row of 1, 4 or 8 bits.
static Uint32 index_at(const Uint8 *row, int x, Uint32 bpp)
{
    switch (bpp) {
    case 1:
        return row[x >> 3] >> (7 - (x & 7)) & 1;
    case 4:
        return row[x >> 1] >> (x & 1 ? 0 : 4) & 15;
    }
    return row[x];
}

// Sets pixel x of a zeroed row of 4 or 8 bits.
static void put_index(Uint8 *row, int x, Uint32 bpp, Uint32 index)
{
    if (bpp == 4) {
        row[x >> 1] |= (Uint8)(x & 1 ? index : index << 4);
    } else {
        row[x] = (Uint8)index;
    }
}

// Reads the plain rows into `pixels`, and refuses indices the palette does
// not hold, which classic SDL would look up past its end.
static int copy_rows(SDL_RWops *stream, const struct sheet_layout *l, Uint8 *pixels, char *why)
{
    Uint32 bytes = l->stride * l->rows;
    if (SDL_RWseek(stream, (int)l->offset, RW_SEEK_SET) != (int)l->offset
        || read_some(stream, pixels, 1, (int)bytes) != bytes) {
        return refuse(why, "it ends before its last row of pixels");
    }
    for (Uint32 y = 0; y < l->rows; y++) {
        for (int x = 0; x < l->width; x++) {
            if (index_at(pixels + y * l->stride, x, l->bpp) >= l->colours) {
                return refuse(why, "a pixel's colour lies outside its palette");
            }
        }
    }
    return 1;
}

// A stream read a byte at a time, through a buffer.
struct byte_source {
    SDL_RWops *stream;
    Uint8 buffer[512];
    Uint32 length, next;
};

static int next_byte(struct byte_source *in, Uint32 *byte)
{
    if (in->next == in->length) {
        in->length = read_some(in->stream, in->buffer, 1, sizeof in->buffer);
        in->next = 0;
        if (in->length == 0) {
            return 0;
        }
    }
    *byte = in->buffer[in->next++];
    return 1;
}

// Expands run-length rows into zeroed plain rows, bottom row first as in
// the file; pixels the runs skip keep colour 0.  Every run, move and row end
// is checked against the picture, so that nothing is written outside it;
// every step advances through the picture, so the work is bounded by its size.
static int expand_runs(SDL_RWops *stream, const struct sheet_layout *l, Uint8 *pixels, char *why)
{
    struct byte_source in;
    in.stream = stream;
    in.length = in.next = 0;
    SDL_RWseek(stream, (int)l->offset, RW_SEEK_SET);
    Uint32 x = 0, y = 0, width = (Uint32)l->width;
    for (;;) {
        Uint32 count, value;
        if (!next_byte(&in, &count) || !next_byte(&in, &value)) {
            return refuse(why, "its run-length pixels end early");
        }
        Uint8 *row = pixels + y * l->stride;
        if (count > 0 || value >= 3) {
            // A run of `count` pixels of one value (two alternating indices
            // at 4 bits), or `value` pixels as they stand.
            Uint32 n = count > 0 ? count : value;
            if (y >= l->rows) {
                return refuse(why, "its run-length pixels go on past the last row");
            }
            if (x + n > width) {
                return refuse(why, "a run of its run-length pixels goes past the end of a row");
            }
            Uint32 byte = value;
            for (Uint32 i = 0; i < n; i++) {
                if (count == 0 && (l->bpp == 8 || i % 2 == 0) && !next_byte(&in, &byte)) {
                    return refuse(why, "its run-length pixels end early");
                }
                Uint32 index = l->bpp == 8 ? byte : i % 2 ? byte & 15 : byte >> 4;
                if (index >= l->colours) {
                    return refuse(why, "a pixel's colour lies outside its palette");
                }
                put_index(row, (int)(x + i), l->bpp, index);
            }
            x += n;
            // Pixels as they stand are padded to a whole 16-bit word.
            Uint32 bytes = l->bpp == 8 ? n : (n + 1) / 2;
            if (count == 0 && bytes % 2 && !next_byte(&in, &byte)) {
                return refuse(why, "its run-length pixels end early");
            }
        } else if (value == 0) {    // the end of a row
            if (y >= l->rows) {
                return refuse(why, "its run-length pixels go on past the last row");
            }
            x = 0;
            y++;
        } else if (value == 1) {    // the end of the picture
            return 1;
        } else {                    // a move right and up
            Uint32 right, up;
            if (!next_byte(&in, &right) || !next_byte(&in, &up)) {
                return refuse(why, "its run-length pixels end early");
            }
            x += right;
            y += up;
            if ((right == 0 && up == 0) || x > width || y >= l->rows) {
                return refuse(why, "a move in its run-length pixels goes nowhere or leaves the picture");
            }
        }
    }
}

// One colour channel of a pixel, as its mask places it.
struct channel {
    Uint32 mask, shift, top;
};

static struct channel channel_of(Uint32 mask)
{
    struct channel c;
    c.mask = mask;
    c.shift = 0;
    while (!(mask >> c.shift & 1)) {
        c.shift++;
    }
    c.top = mask >> c.shift;
    return c;
}

// The channel's value scaled to 0..255, rounded: a 5-bit 31 is 255.
static Uint8 channel_value(Uint32 pixel, const struct channel *c)
{
    return (Uint8)((((pixel & c->mask) >> c->shift) * 255 + c->top / 2) / c->top);
}

// Reads rows of 16- or 32-bit pixels with colour masks into 24-bit rows
// (blue, green, red, padded to four bytes) of `stride` bytes.
static int unmask_rows(SDL_RWops *stream, const struct sheet_layout *l, Uint8 *pixels, Uint32 stride,
                       char *why)
{
    struct channel red = channel_of(l->masks[0]), green = channel_of(l->masks[1]),
                   blue = channel_of(l->masks[2]);
    Uint8 row[SHEET_MAX_W * 4];
    if (SDL_RWseek(stream, (int)l->offset, RW_SEEK_SET) != (int)l->offset) {
        return refuse(why, "it ends before its last row of pixels");
    }
    for (Uint32 y = 0; y < l->rows; y++) {
        if (read_some(stream, row, 1, (int)l->stride) != l->stride) {
            return refuse(why, "it ends before its last row of pixels");
        }
        Uint8 *out = pixels + y * stride;
        for (int x = 0; x < l->width; x++, out += 3) {
            Uint32 pixel = l->bpp == 16 ? le16(row + 2 * x) : le32(row + 4 * x);
            out[0] = channel_value(pixel, &blue);
            out[1] = channel_value(pixel, &green);
            out[2] = channel_value(pixel, &red);
        }
    }
    return 1;
}

// Rewrites a palette, run-length, colour-mask or 16-bit sheet into
// plain_sheet in the form every SDL 1.2 reads alike: a 40-byte header, a
// palette of 4-byte entries or none, plain rows (24-bit ones for colour
// masks and 16-bit pixels).  Its size, or 0 with the reason in `why`.
static Uint32 rewrite_plain(SDL_RWops *stream, const struct sheet_layout *l, char *why)
{
    int masked = l->compression == BI_BITFIELDS || l->bpp == 16;
    Uint32 bpp = masked ? 24 : l->bpp;
    Uint32 colours = masked ? 0 : l->colours;
    Uint32 stride = masked ? ((Uint32)l->width * 24 + 31) / 32 * 4 : l->stride;
    Uint8 *palette = plain_sheet + FILE_HEADER + INFO_HEADER;
    Uint8 *pixels = palette + colours * 4;
    Uint32 size = (Uint32)(pixels - plain_sheet) + stride * l->rows;

    memset(plain_sheet, 0, size);
    plain_sheet[0] = 'B';
    plain_sheet[1] = 'M';
    put_le32(plain_sheet + 2, size);
    put_le32(plain_sheet + 10, (Uint32)(pixels - plain_sheet));
    Uint8 *info = plain_sheet + FILE_HEADER;
    put_le32(info, INFO_HEADER);
    put_le32(info + 4, (Uint32)l->width);
    put_le32(info + 8, (Uint32)l->height);
    put_le16(info + 12, 1);
    put_le16(info + 14, bpp);
    put_le32(info + 16, BI_RGB);
    put_le32(info + 20, stride * l->rows);
    put_le32(info + 32, colours);
    if (masked) {
        return unmask_rows(stream, l, pixels, stride, why) ? size : 0;
    }

    // The entries are read into the pixels' room, then spread out to four
    // bytes each (blue, green, red, 0).
    Uint32 bytes = l->colours * l->entry;
    if (SDL_RWseek(stream, (int)(FILE_HEADER + l->header), RW_SEEK_SET) != (int)(FILE_HEADER + l->header)
        || read_some(stream, pixels, 1, (int)bytes) != bytes) {
        refuse(why, "it ends inside its palette");
        return 0;
    }
    for (Uint32 i = 0; i < l->colours; i++) {
        memcpy(palette + 4 * i, pixels + l->entry * i, 3);
    }
    memset(pixels, 0, bytes);

    int done = l->compression == BI_RGB ? copy_rows(stream, l, pixels, why)
                                        : expand_runs(stream, l, pixels, why);
    return done ? size : 0;
}

// SDL's own reason, when its loader or the conversion fails.
static void sdl_failed(char *why)
{
    refuse(why, SDL_GetError());
}

SDL_Surface *read_digit_sheet(SDL_RWops *stream, char why[SHEET_WHY_SIZE])
{
    if (stream == NULL) {
        refuse(why, "it cannot be opened");
        return NULL;
    }
    struct sheet_layout layout;
    if (!check_sheet(stream, &layout, why)) {
        SDL_RWclose(stream);
        return NULL;
    }
    if (layout.bpp <= 8 || layout.bpp == 16 || layout.compression == BI_BITFIELDS) {
        Uint32 size = rewrite_plain(stream, &layout, why);
        SDL_RWclose(stream);
        if (size == 0) {
            return NULL;
        }
        stream = SDL_RWFromMem(plain_sheet, (int)size);
    } else {
        SDL_RWseek(stream, 0, RW_SEEK_SET);
    }
    SDL_Surface *loaded = SDL_LoadBMP_RW(stream, 1);
    if (loaded == NULL) {
        sdl_failed(why);
        return NULL;
    }
    SDL_Surface *sheet = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    if (sheet == NULL) {
        sdl_failed(why);
    }
    return sheet;
}

// The folder the sheet was looked for in, the working directory, as the
// player would find it: ending in a slash.  Empty when it cannot be told.
static const char *sheet_folder(char *dir, size_t size)
{
    if (getcwd(dir, size) == NULL) {
        return "";
    }
    size_t length = strlen(dir);
    if (length + 1 < size && dir[length - 1] != '/') {
        dir[length] = '/';
        dir[length + 1] = '\0';
    }
    return dir;
}

// A FIFO named so would hold the game at its open for ever, and a device
// could feed it without end: only a regular file is opened.  One that is
// not there at all is left to the open, which says so.
static int is_no_file(const char *path)
{
    struct stat about;
    return stat(path, &about) == 0 && !S_ISREG(about.st_mode);
}

SDL_Surface *load_digit_sheet(void)
{
    char why[SHEET_WHY_SIZE];
    SDL_Surface *sheet = NULL;
    if (is_no_file("digits.bmp")) {
        refuse(why, "it is not a regular file");
    } else {
        sheet = read_digit_sheet(SDL_RWFromFile("digits.bmp", "rb"), why);
    }
    if (sheet != NULL) {
        return sheet;
    }
    char why_builtin[SHEET_WHY_SIZE];
    sheet = read_digit_sheet(SDL_RWFromConstMem(BUILTIN_DIGITS, sizeof BUILTIN_DIGITS), why_builtin);
    char dir[1024];
    const char *folder = sheet_folder(dir, sizeof dir);
    if (sheet != NULL) {
        fprintf(stderr, "snarvel: %sdigits.bmp is not usable (%s); using the built-in digits\n", folder, why);
    } else {
        fprintf(stderr, "snarvel: %sdigits.bmp is not usable (%s), nor are the built-in digits (%s);"
                " the score will be shown without digits\n", folder, why, why_builtin);
    }
    return sheet;
}
