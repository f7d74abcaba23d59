// What the game expects of SDL 1.2 that Emscripten's SDL, a reimplementation
// in JavaScript, does not do, or does at a cost the game's frame cannot
// bear.  Written from what the game asks of each:
//
// - Surfaces.  Emscripten's SDL keeps each surface in a canvas and copies
//   the whole of it into memory at every lock and back at every unlock: for
//   the game, which locks the screen to look at one pixel and again to
//   paint one, two full copies of the screen a frame.  Here the screen and
//   the digit sheet are plain memory, as SDL 1.2's software surfaces are,
//   32 bits a pixel in the canvas's byte order (red, green, blue, alpha);
//   locking costs nothing, and SDL_UpdateRect puts just the rectangle it
//   names onto the page's canvas.  SDL_FillRect and SDL_BlitSurface clip,
//   and write the rectangle they drew back, as SDL 1.2's do.
// - Streams.  Emscripten's SDL_RWops are numbers naming JavaScript objects,
//   which the game's sheet check cannot read through; these are real ones,
//   over a file of the page's in-memory file system or over memory.
// - SDL_LoadBMP_RW.  Emscripten's decodes images through the browser and
//   knows nothing of a stream; this one reads the BMPs the sheet check hands
//   over: plain rows of 1 to 32 bits, with a palette at 8 bits or fewer (the
//   check rewrites every other kind into these).
// - SDL_DisplayFormat, which Emscripten's SDL lacks: a copy.
// - SDL_JoystickOpen.  A browser shows a gamepad to the page only once a
//   button has been pressed on it, often after the game has started;
//   Emscripten's SDL opens only a pad already shown, where this one opens
//   pad 0 whether it is there yet or not, and SDL reports it as it comes.
#include <SDL.h>
#include <emscripten.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// ---- Surfaces.

static SDL_PixelFormat canvas_format;
static SDL_Surface *video_surface;

static SDL_PixelFormat *rgba(void)
{
    if (canvas_format.BitsPerPixel == 0) {
        canvas_format.BitsPerPixel = 32;
        canvas_format.BytesPerPixel = 4;
        canvas_format.Rmask = 0x000000ff;
        canvas_format.Gmask = 0x0000ff00;
        canvas_format.Bmask = 0x00ff0000;
        canvas_format.Amask = 0xff000000;
        canvas_format.Gshift = 8;
        canvas_format.Bshift = 16;
        canvas_format.Ashift = 24;
        canvas_format.refcount = 1;
    }
    return &canvas_format;
}

static SDL_Surface *new_surface(int w, int h)
{
    SDL_Surface *s = (SDL_Surface *)calloc(1, sizeof *s);
    void *pixels = s ? calloc((size_t)w * h, 4) : NULL;
    if (pixels == NULL) {
        free(s);
        return NULL;
    }
    s->format = rgba();
    s->w = w;
    s->h = h;
    s->pitch = w * 4;
    s->pixels = pixels;
    s->clip_rect.w = w;
    s->clip_rect.h = h;
    s->refcount = 1;
    return s;
}

// The page's canvas at the screen's size.
EM_JS(void, size_canvas, (int w, int h), {
    Module['canvas'].width = w;
    Module['canvas'].height = h;
});

// A rectangle of the screen's memory onto the canvas.
EM_JS(void, show_rect, (const void *pixels, int width, int height, int x, int y, int w, int h), {
    var image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
    Module['canvas'].getContext('2d').putImageData(image, 0, 0, x, y, w, h);
});

extern "C" SDL_Surface *SDL_SetVideoMode(int width, int height, int, Uint32)
{
    // SDL_FreeSurface keeps the screen: let go of it first.
    SDL_Surface *old = video_surface;
    video_surface = NULL;
    SDL_FreeSurface(old);
    video_surface = new_surface(width, height);
    if (video_surface) {
        size_canvas(width, height);
    }
    return video_surface;
}

extern "C" SDL_Surface *SDL_GetVideoSurface(void)
{
    return video_surface;
}

extern "C" void SDL_FreeSurface(SDL_Surface *surface)
{
    if (surface && surface != video_surface) {
        free(surface->pixels);
        free(surface);
    }
}

extern "C" Uint32 SDL_MapRGB(const SDL_PixelFormat *, Uint8 r, Uint8 g, Uint8 b)
{
    return r | g << 8 | b << 16 | 0xff000000u;
}

extern "C" int SDL_LockSurface(SDL_Surface *)
{
    return 0;
}

extern "C" void SDL_UnlockSurface(SDL_Surface *)
{
}

// Clips `r` to the surface; 0 when nothing is left.
static int clip(SDL_Rect *r, const SDL_Surface *s)
{
    int x0 = r->x < 0 ? 0 : r->x, y0 = r->y < 0 ? 0 : r->y;
    int x1 = r->x + r->w > s->w ? s->w : r->x + r->w, y1 = r->y + r->h > s->h ? s->h : r->y + r->h;
    r->x = x0;
    r->y = y0;
    r->w = x1 > x0 ? x1 - x0 : 0;
    r->h = y1 > y0 ? y1 - y0 : 0;
    return r->w > 0 && r->h > 0;
}

extern "C" int SDL_FillRect(SDL_Surface *dst, const SDL_Rect *rect, Uint32 colour)
{
    SDL_Rect whole = { 0, 0, dst->w, dst->h };
    SDL_Rect *r = rect ? (SDL_Rect *)rect : &whole;     // written back, as SDL 1.2 does
    if (clip(r, dst)) {
        for (int y = r->y; y < r->y + r->h; y++) {
            Uint32 *row = (Uint32 *)((Uint8 *)dst->pixels + y * dst->pitch);
            for (int x = r->x; x < r->x + r->w; x++) {
                row[x] = colour;
            }
        }
    }
    return 0;
}

extern "C" int SDL_UpperBlit(SDL_Surface *src, const SDL_Rect *srcrect, SDL_Surface *dst, SDL_Rect *dstrect)
{
    SDL_Rect whole = { 0, 0, src->w, src->h };
    SDL_Rect from = srcrect ? *srcrect : whole;
    SDL_Rect to = { dstrect ? dstrect->x : 0, dstrect ? dstrect->y : 0, from.w, from.h };
    // Clip the source, moving the destination with it, then the destination.
    SDL_Rect in = from;
    clip(&in, src);
    to.x += in.x - from.x;
    to.y += in.y - from.y;
    to.w = in.w;
    to.h = in.h;
    SDL_Rect out = to;
    clip(&out, dst);
    in.x += out.x - to.x;
    in.y += out.y - to.y;
    for (int y = 0; y < out.h; y++) {
        memcpy((Uint8 *)dst->pixels + (out.y + y) * dst->pitch + out.x * 4,
               (Uint8 *)src->pixels + (in.y + y) * src->pitch + in.x * 4, (size_t)out.w * 4);
    }
    if (dstrect) {
        *dstrect = out;
    }
    return 0;
}

extern "C" void SDL_UpdateRect(SDL_Surface *screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    SDL_Rect r = { x, y, (int)w, (int)h };
    if (w == 0 && h == 0) {
        r.w = screen->w;
        r.h = screen->h;
    }
    if (screen == video_surface && clip(&r, screen)) {
        show_rect(screen->pixels, screen->w, screen->h, r.x, r.y, r.w, r.h);
    }
}

extern "C" SDL_Surface *SDL_DisplayFormat(SDL_Surface *surface)
{
    SDL_Surface *copy = new_surface(surface->w, surface->h);
    if (copy) {
        memcpy(copy->pixels, surface->pixels, (size_t)surface->pitch * surface->h);
    }
    return copy;
}

// ---- Streams.

static long file_seek(SDL_RWops *stream, long offset, int whence)
{
    FILE *f = (FILE *)stream->hidden.unknown.data1;
    return fseek(f, offset, whence) == 0 ? ftell(f) : -1;
}

static size_t file_read(SDL_RWops *stream, void *to, size_t size, size_t count)
{
    return fread(to, size, count, (FILE *)stream->hidden.unknown.data1);
}

static size_t no_write(SDL_RWops *, const void *, size_t, size_t)
{
    return 0;       // the game writes nothing
}

static int file_close(SDL_RWops *stream)
{
    int status = fclose((FILE *)stream->hidden.unknown.data1);
    free(stream);
    return status == 0 ? 0 : -1;
}

static long memory_seek(SDL_RWops *stream, long offset, int whence)
{
    Uint8 *base = stream->hidden.mem.base, *stop = stream->hidden.mem.stop;
    Uint8 *from = whence == RW_SEEK_SET ? base : whence == RW_SEEK_CUR ? stream->hidden.mem.here : stop;
    if (offset < base - from || offset > stop - from) {
        return -1;
    }
    stream->hidden.mem.here = from + offset;
    return (long)(stream->hidden.mem.here - base);
}

static size_t memory_read(SDL_RWops *stream, void *to, size_t size, size_t count)
{
    size_t left = (size_t)(stream->hidden.mem.stop - stream->hidden.mem.here);
    size_t whole = size == 0 ? 0 : (count <= left / size ? count : left / size);
    memcpy(to, stream->hidden.mem.here, whole * size);
    stream->hidden.mem.here += whole * size;
    return whole;
}

static int memory_close(SDL_RWops *stream)
{
    free(stream);
    return 0;
}

extern "C" SDL_RWops *SDL_RWFromFile(const char *file, const char *mode)
{
    FILE *f = fopen(file, mode);
    SDL_RWops *stream = f ? (SDL_RWops *)calloc(1, sizeof *stream) : NULL;
    if (stream == NULL) {
        if (f) {
            fclose(f);
        }
        return NULL;
    }
    stream->seek = file_seek;
    stream->read = file_read;
    stream->write = no_write;
    stream->close = file_close;
    stream->hidden.unknown.data1 = f;
    return stream;
}

extern "C" SDL_RWops *SDL_RWFromMem(void *memory, int size)
{
    SDL_RWops *stream = (SDL_RWops *)calloc(1, sizeof *stream);
    if (stream == NULL) {
        return NULL;
    }
    stream->seek = memory_seek;
    stream->read = memory_read;
    stream->write = no_write;
    stream->close = memory_close;
    stream->hidden.mem.base = stream->hidden.mem.here = (Uint8 *)memory;
    stream->hidden.mem.stop = (Uint8 *)memory + size;
    return stream;
}

extern "C" SDL_RWops *SDL_RWFromConstMem(const void *memory, int size)
{
    return SDL_RWFromMem((void *)memory, size);
}

// ---- SDL_LoadBMP_RW.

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
    if (mask == 0) {
        return 0;
    }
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
    if (data && src->read(src, data, 1, (size_t)*size) != (size_t)*size) {
        free(data);
        data = NULL;
    }
    return data;
}

// Decodes the file into `pixels`, 4 bytes a pixel (red, green, blue, 255),
// top row first; 0 when it is not a BMP of a kind read here.
static int decode(const Uint8 *d, long size, int width, int rows, int top_down, Uint8 *pixels, int pitch)
{
    Uint32 header = le32(d + 14);
    int os2 = header == 12;
    Uint32 bpp = os2 ? le16(d + 24) : le16(d + 28);
    Uint32 compression = os2 ? 0 : le32(d + 30);
    Uint32 offset = le32(d + 10);
    Uint32 stride = ((Uint32)width * bpp + 31) / 32 * 4;
    if (compression != 0 || offset > (Uint32)size || ((Uint32)size - offset) / stride < (Uint32)rows) {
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
    for (int r = 0; r < rows; r++) {
        const Uint8 *row = d + offset + stride * (Uint32)r;
        Uint8 *out = pixels + (top_down ? r : rows - 1 - r) * pitch;
        for (int x = 0; x < width; x++, out += 4) {
            if (bpp <= 8) {
                Uint32 bit = (Uint32)x * bpp;
                Uint32 index = row[bit / 8] >> (8 - bpp - bit % 8) & ((1u << bpp) - 1);
                const Uint8 *c = palette + entry * (index < colours ? index : 0);
                out[0] = c[2];
                out[1] = c[1];
                out[2] = c[0];
            } else {
                const Uint8 *p = row + x * (bpp / 8);
                Uint32 v = bpp == 16 ? le16(p) : bpp == 24 ? (Uint32)(p[0] | p[1] << 8 | p[2] << 16) : le32(p);
                out[0] = channel(v, masks[0]);
                out[1] = channel(v, masks[1]);
                out[2] = channel(v, masks[2]);
            }
            out[3] = 255;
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
        if (width > 0 && width <= 4096 && rows > 0 && rows <= 4096) {
            surface = new_surface(width, rows);
        }
        if (surface) {
            int ok = decode(data, size, width, rows, height < 0, (Uint8 *)surface->pixels, surface->pitch);
            if (!ok) {
                SDL_FreeSurface(surface);
                surface = NULL;
            }
        }
    }
    free(data);
    return surface;
}

// ---- SDL_JoystickOpen.

// Pad n's handle in Emscripten's SDL is n + 1.  Recording a state with no
// buttons pressed has its SDL report the pad's controls from the moment the
// browser shows it, with events for every change after.
EM_JS(int, open_browser_pad, (int index), {
    if (!SDL.lastJoystickState.hasOwnProperty(index + 1)) {
        SDL.lastJoystickState[index + 1] = { buttons: [], axes: [], timestamp: 0, index: index, id: "" };
    }
    return index + 1;
});

extern "C" SDL_Joystick *SDL_JoystickOpen(int index)
{
    return index == 0 ? (SDL_Joystick *)(size_t)open_browser_pad(index) : NULL;
}
