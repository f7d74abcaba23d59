// Surfaces in plain memory, as SDL 1.2's software surfaces are: 32 bits a
// pixel in the platform's order of channels, one format for the screen and
// for everything drawn onto it.  Locking costs nothing; SDL_UpdateRect
// hands the platform just the rectangle it names.  SDL_FillRect and
// SDL_BlitSurface clip to the surface and write back the rectangle they
// drew, which the game then shows.
#include <stdlib.h>
#include <string.h>

#include "layer.h"

static SDL_PixelFormat format;
static SDL_Surface *video_surface;

static void describe_channel(Uint32 mask, Uint8 *shift, Uint8 *loss)
{
    *shift = 0;
    while (mask != 0 && !(mask >> *shift & 1)) {
        (*shift)++;
    }
    *loss = mask == 0 ? 8 : 0;
}

// The one pixel format, made on first use.
static SDL_PixelFormat *layer_format(void)
{
    if (format.BitsPerPixel == 0) {
        format.BitsPerPixel = 32;
        format.BytesPerPixel = 4;
        format.Rmask = PLATFORM_RMASK;
        format.Gmask = PLATFORM_GMASK;
        format.Bmask = PLATFORM_BMASK;
        format.Amask = 0;
        describe_channel(format.Rmask, &format.Rshift, &format.Rloss);
        describe_channel(format.Gmask, &format.Gshift, &format.Gloss);
        describe_channel(format.Bmask, &format.Bshift, &format.Bloss);
        describe_channel(format.Amask, &format.Ashift, &format.Aloss);
    }
    return &format;
}

SDL_Surface *layer_new_surface(int w, int h)
{
    SDL_Surface *s = (SDL_Surface *)calloc(1, sizeof *s);
    void *pixels = s ? calloc((size_t)w * h, 4) : NULL;
    if (pixels == NULL) {
        free(s);
        SDL_SetError("Out of memory");
        return NULL;
    }
    s->format = layer_format();
    s->w = w;
    s->h = h;
    s->pitch = (Uint16)(w * 4);
    s->pixels = pixels;
    s->clip_rect.w = (Uint16)w;
    s->clip_rect.h = (Uint16)h;
    s->refcount = 1;
    return s;
}

extern "C" SDL_Surface *SDL_SetVideoMode(int width, int height, int, Uint32)
{
    // SDL_FreeSurface keeps the screen: let go of it first.
    SDL_Surface *old = video_surface;
    video_surface = NULL;
    SDL_FreeSurface(old);
    if (!platform_open_screen(width, height)) {
        return NULL;
    }
    video_surface = layer_new_surface(width, height);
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
    const SDL_PixelFormat *f = layer_format();
    return (Uint32)r << f->Rshift | (Uint32)g << f->Gshift | (Uint32)b << f->Bshift | PLATFORM_OPAQUE;
}

extern "C" int SDL_LockSurface(SDL_Surface *)
{
    return 0;
}

extern "C" void SDL_UnlockSurface(SDL_Surface *)
{
}

int layer_clip(int *x, int *y, int *w, int *h, int s_w, int s_h)
{
    int x0 = *x < 0 ? 0 : *x, y0 = *y < 0 ? 0 : *y;
    int x1 = *x + *w > s_w ? s_w : *x + *w, y1 = *y + *h > s_h ? s_h : *y + *h;
    *x = x0;
    *y = y0;
    *w = x1 > x0 ? x1 - x0 : 0;
    *h = y1 > y0 ? y1 - y0 : 0;
    return *w > 0 && *h > 0;
}

static int clip_rect(SDL_Rect *r, const SDL_Surface *s)
{
    int x = r->x, y = r->y, w = r->w, h = r->h;
    int left = layer_clip(&x, &y, &w, &h, s->w, s->h);
    r->x = x;
    r->y = y;
    r->w = w;
    r->h = h;
    return left;
}

static Uint32 *row_of(const SDL_Surface *s, int y)
{
    return (Uint32 *)((Uint8 *)s->pixels + y * s->pitch);
}

extern "C" int SDL_FillRect(SDL_Surface *dst, source_rect rect, Uint32 colour)
{
    SDL_Rect whole;
    whole.x = 0;
    whole.y = 0;
    whole.w = dst->w;
    whole.h = dst->h;
    // Written back, as SDL 1.2 does, whatever newer headers promise.
    SDL_Rect *r = rect ? (SDL_Rect *)rect : &whole;
    if (clip_rect(r, dst)) {
        for (int y = r->y; y < r->y + r->h; y++) {
            Uint32 *row = row_of(dst, y);
            for (int x = r->x; x < r->x + r->w; x++) {
                row[x] = colour;
            }
        }
    }
    return 0;
}

extern "C" int SDL_UpperBlit(SDL_Surface *src, source_rect srcrect, SDL_Surface *dst, SDL_Rect *dstrect)
{
    if (src == NULL || dst == NULL) {
        SDL_SetError("SDL_UpperBlit: passed a NULL surface");
        return -1;
    }
    SDL_Rect from;
    from.x = 0;
    from.y = 0;
    from.w = src->w;
    from.h = src->h;
    if (srcrect) {
        from = *srcrect;
    }
    // Clip the source, moving the destination with it, then the destination,
    // moving the source with it.
    SDL_Rect in = from;
    clip_rect(&in, src);
    SDL_Rect to;
    to.x = (dstrect ? dstrect->x : 0) + in.x - from.x;
    to.y = (dstrect ? dstrect->y : 0) + in.y - from.y;
    to.w = in.w;
    to.h = in.h;
    SDL_Rect out = to;
    clip_rect(&out, dst);
    in.x = in.x + out.x - to.x;
    in.y = in.y + out.y - to.y;
    for (int y = 0; y < out.h; y++) {
        memcpy(row_of(dst, out.y + y) + out.x, row_of(src, in.y + y) + in.x, (size_t)out.w * 4);
    }
    if (dstrect) {
        *dstrect = out;
    }
    return 0;
}

extern "C" void SDL_UpdateRect(SDL_Surface *screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    if (screen == NULL) {
        return;
    }
    int cx = x, cy = y, cw = (int)w, ch = (int)h;
    if (w == 0 && h == 0) {
        cx = cy = 0;
        cw = screen->w;
        ch = screen->h;
    }
    if (screen == video_surface && layer_clip(&cx, &cy, &cw, &ch, screen->w, screen->h)) {
        platform_show(screen, cx, cy, cw, ch);
    }
}

// Every surface here is already in the display's format: a copy.
extern "C" SDL_Surface *SDL_DisplayFormat(SDL_Surface *surface)
{
    SDL_Surface *copy = layer_new_surface(surface->w, surface->h);
    if (copy) {
        memcpy(copy->pixels, surface->pixels, (size_t)surface->pitch * surface->h);
    }
    return copy;
}
