// The desktop's window and clock over SDL 2, for the game's SDL 1.2 calls
// (desktop.cpp); its input is input.cpp's.
//
// Why not leave this to sdl12-compat: it presents the whole window from
// inside every SDL_UpdateRect, scaling the 320x240 field to the full screen
// on the processor and sending all of it to the X server, so that a
// one-pixel step costs more the bigger the monitor, and the game's pace
// falls (a third slower at 3840x2160).  It also scales by any factor that
// fits (4.5 at 1920x1080, pixels alternately 4 and 5 wide), and draws the
// letterbox bars as black as the field.  Here a step draws and sends just
// its own pixel, as large as the whole-number scale makes it; the field is
// the largest whole multiple of itself that fits, centred, with a dim edge
// round it where the head wraps.
//
// Where there is no X, on Wayland, SDL 2 keeps the window's picture in a
// texture and draws all of it for every update, at the screen's size;
// there the picture is a buffer of the library's own (wayland.cpp).
//
// SDL 2 is loaded with dlopen: this library stands in for SDL 1.2, whose
// functions have the same names as SDL 2's, so SDL 2 cannot be linked.
#include <SDL2/SDL.h>

#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "clip.h"
#include "sdl2_calls.h"
#include "wayland.h"
#include "window.h"
#include "window_input.h"
#include "words.h"
#include "x11.h"

struct sdl2_calls sdl;

static void *library;
static char error[256];

// The field's edge, in the bars beside it: dim, never white, so that it is
// never taken for the trail.
static const Uint8 EDGE_GREY = 85;
// The words below it: light enough to read, still never white.
static const Uint8 WORDS_GREY = 170;

// SHOWING_DRIVERS, from the build, names the drivers that show the game to
// a person, in the order they are tried (the start script tries the same).
// Left to itself, SDL 2 falls back where there is no display to an
// invisible window: the game would play unseen, then wait at its end for a
// press that cannot come.  A driver named in SDL_VIDEODRIVER is taken as it
// is.

static SDL_Window *window;
static int shown;
static int started;
static int cursor_shown = 1;
static int field_w, field_h;
static const uint32_t *field;   // the screen's pixels, as last shown
static int field_pitch;
// Where the field lies on the window, and at what scale.
static SDL_Surface *surface;
static int scale, left, top;

// The words below the field, as last told; empty for none.
static char words[256];
// Whether the window has had the keyboard: only then can it lose it.
static int focused;

static int fail(const char *what)
{
    snprintf(error, sizeof error, "%s", what);
    return 0;
}

static int load(void)
{
    library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        return fail(dlerror());
    }
#define LOAD(name)                                                     \
    sdl.name = (decltype(sdl.name))dlsym(library, "SDL_" #name);      \
    if (sdl.name == NULL) {                                            \
        return fail("libSDL2-2.0.so.0 lacks SDL_" #name);              \
    }
    SDL2_CALLS(LOAD)
#undef LOAD
    return 1;
}

int window_start(int pads)
{
    if (library == NULL && !load()) {
        return 0;
    }
    const char *named = getenv("SDL_VIDEODRIVER");
    int chosen = named == NULL || *named == '\0';
    if (chosen) {
        // Over an empty SDL_VIDEODRIVER too, which names no driver but
        // which SDL 2 would take over a hint of ordinary priority.
        sdl.SetHintWithPriority(SDL_HINT_VIDEODRIVER, SHOWING_DRIVERS, SDL_HINT_OVERRIDE);
    }
    // A borderless window needs no decorations: left to look for them,
    // SDL 2 on Wayland tells the player it found no plugin for them.
    sdl.SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
    if (sdl.Init(SDL_INIT_VIDEO | (pads ? SDL_INIT_GAMECONTROLLER : 0)) < 0) {
        if (chosen) {
            return fail("no display to show the game on: neither X11, Wayland nor the console's KMS/DRM "
                        "answered (SDL_VIDEODRIVER=dummy plays it unseen)");
        }
        return fail(sdl.GetError());
    }
    started = 1;
    sdl.ShowCursor(cursor_shown ? SDL_ENABLE : SDL_DISABLE);
    // X11 takes a rectangle of the window's own picture as it is.  Left to
    // itself, SDL 2 would keep that picture in a texture of an OpenGL
    // renderer and draw all of it, at the screen's size, for every update.
    // (Set for SDL 2 before the window's picture is made; a setting in the
    // environment wins.  Wayland and KMS/DRM have no picture of their own:
    // there SDL 2 must use the texture.)
    if (strcmp(sdl.GetCurrentVideoDriver(), "x11") == 0) {
        sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    return 1;
}

void window_stop(void)
{
    if (started) {
        wayland_stop();
        sdl.Quit();
    }
    started = 0;
    window = NULL;
    surface = NULL;
    shown = 0;
    input_stop();
}

const char *window_error(void)
{
    return error;
}

// ---- The window.

int window_open(int w, int h)
{
    // SDL 1.2 starts its video itself for a mode set before SDL_Init.
    if (!started && !window_start(0)) {
        return 0;
    }
    if (window != NULL) {
        wayland_stop();
        sdl.DestroyWindow(window);
    }
    field_w = w;
    field_h = h;
    field = NULL;
    shown = 0;
    surface = NULL;
    SDL_DisplayMode screen;
    if (sdl.GetDesktopDisplayMode(0, &screen) != 0) {
        return fail(sdl.GetError());
    }
    // Made at the screen's size and place, borderless: with no window
    // manager to make it full screen, it covers the screen as it is.
    // Hidden until its first picture, which comes after its title.
    window = sdl.CreateWindow("", 0, 0, screen.w, screen.h,
                              SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (window == NULL) {
        return fail(sdl.GetError());
    }
    return 1;
}

void window_title(const char *title)
{
    if (window != NULL) {
        sdl.SetWindowTitle(window, title);
    }
}

void window_cursor(int on)
{
    cursor_shown = on;
    if (started) {
        sdl.ShowCursor(on ? SDL_ENABLE : SDL_DISABLE);
    }
}

// A field pixel (0xRRGGBB) in the window's format.  The field holds a few
// colours, black and white nearly everywhere: the last one is kept.
static Uint32 in_window(uint32_t rgb)
{
    static uint32_t last_rgb = 0xffffffff;
    static Uint32 last;
    static const SDL_PixelFormat *last_format;
    if (rgb != last_rgb || surface->format != last_format) {
        last_rgb = rgb;
        last_format = surface->format;
        last = sdl.MapRGB(surface->format, (Uint8)(rgb >> 16), (Uint8)(rgb >> 8), (Uint8)rgb);
    }
    return last;
}

static void put(Uint8 *at, int bytes, Uint32 v)
{
    switch (bytes) {
    case 4:
        *(Uint32 *)at = v;
        break;
    case 3:
        // Three-byte pixels lie in the machine's byte order.
        memcpy(at, (Uint8 *)&v + (SDL_BYTEORDER == SDL_BIG_ENDIAN), 3);
        break;
    case 2:
        *(Uint16 *)at = (Uint16)v;
        break;
    default:
        *at = (Uint8)v;
    }
}

// Draws the field's rectangle onto the window's surface, each pixel a
// scale x scale square; the part off the window is left out.  The
// window's rectangle drawn, for sending.
static SDL_Rect draw(int x, int y, int w, int h)
{
    SDL_Rect drawn = { left + x * scale, top + y * scale, w * scale, h * scale };
    layer_clip(&drawn.x, &drawn.y, &drawn.w, &drawn.h, surface->w, surface->h);
    int x0 = drawn.x, y0 = drawn.y, x1 = drawn.x + drawn.w, y1 = drawn.y + drawn.h;
    int bytes = surface->format->BytesPerPixel;
    Uint8 *pixels = (Uint8 *)surface->pixels;
    for (int sy = y0; sy < y1; sy++) {
        Uint8 *row = pixels + sy * surface->pitch;
        if (sy > y0 && (sy - top) % scale != 0) {
            // Every screen row of a field row is the same.
            memcpy(row + x0 * bytes, row - surface->pitch + x0 * bytes, (size_t)(x1 - x0) * bytes);
            continue;
        }
        const uint32_t *from = field + ((sy - top) / scale) * (field_pitch / 4);
        for (int sx = x0; sx < x1; sx++) {
            put(row + sx * bytes, bytes, in_window(from[(sx - left) / scale] & 0xffffff));
        }
    }
    return drawn;
}

// The window's picture: SDL 2's own on X11, else the Wayland buffer.
static SDL_Surface *picture(void)
{
    return wayland(window) ? wayland_picture(window) : sdl.GetWindowSurface(window);
}

// Sends a rectangle of the picture to the window; NULL, all of it.
static void send(const SDL_Rect *r)
{
    if (wayland(window)) {
        SDL_Rect all = { 0, 0, surface->w, surface->h };
        wayland_send(r != NULL ? r : &all);
    } else if (r != NULL) {
        sdl.UpdateWindowSurfaceRects(window, r, 1);
    } else {
        sdl.UpdateWindowSurface(window);
    }
}

// The field's edge, in screen pixels: one where there is little room.
static int edge_width(void)
{
    return scale < 6 ? 1 : scale / 4;
}

// The band below the field's edge to the window's bottom, cleared, with
// the words in it, at half the field's scale where they fit, smaller where
// they do not, left out where they fit at no scale.  The band drawn.
static SDL_Rect draw_words(void)
{
    int below = top + field_h * scale + edge_width();
    SDL_Rect band = { 0, below, surface->w, surface->h - below };
    if (band.h <= 0) {
        band.h = 0;
        return band;
    }
    sdl.FillRect(surface, &band, in_window(0));
    int size = words_scale(words, band.w, band.h, scale / 2 > 1 ? scale / 2 : 1);
    if (size == 0) {
        return band;
    }
    int length = (int)strlen(words);
    int x = (band.w - length * WORDS_CELL_W * size) / 2;
    int y = below + (band.h - WORDS_CELL_H * size) / 2;
    Uint32 ink = sdl.MapRGB(surface->format, WORDS_GREY, WORDS_GREY, WORDS_GREY);
    for (int i = 0; i < length; i++) {
        for (int gy = 0; gy < WORDS_CELL_H; gy++) {
            for (int gx = 0; gx < WORDS_CELL_W; gx++) {
                if (words_pixel(words[i], gx, gy)) {
                    SDL_Rect dot = { x + (i * WORDS_CELL_W + gx) * size, y + gy * size, size, size };
                    sdl.FillRect(surface, &dot, ink);
                }
            }
        }
    }
    return band;
}

// The whole window afresh: black, the field's edge where there is room
// for it, the field, and the words below it.
static void redraw(void)
{
    surface = picture();
    if (surface == NULL || field == NULL) {
        return;
    }
    scale = surface->w / field_w < surface->h / field_h ? surface->w / field_w : surface->h / field_h;
    if (scale < 1) {
        scale = 1;
    }
    left = (surface->w - field_w * scale) / 2;
    top = (surface->h - field_h * scale) / 2;
    sdl.FillRect(surface, NULL, in_window(0));
    int edge = edge_width();
    SDL_Rect frame = { left - edge, top - edge, field_w * scale + 2 * edge, field_h * scale + 2 * edge };
    sdl.FillRect(surface, &frame, sdl.MapRGB(surface->format, EDGE_GREY, EDGE_GREY, EDGE_GREY));
    draw(0, 0, field_w, field_h);
    draw_words();
    send(NULL);
}

void window_words(const char *text)
{
    if (strcmp(text, words) == 0) {
        return;
    }
    snprintf(words, sizeof words, "%s", text);
    if (shown && surface != NULL && field != NULL) {
        SDL_Rect band = draw_words();
        if (band.h > 0) {
            send(&band);
        }
    }
}

void window_show(const uint32_t *pixels, int pitch, int x, int y, int w, int h)
{
    field = pixels;
    field_pitch = pitch;
    if (window == NULL) {
        return;
    }
    if (!shown) {
        shown = 1;
        sdl.ShowWindow(window);
        redraw();
        return;
    }
    if (surface == NULL) {
        return;
    }
    SDL_Rect drawn = draw(x, y, w, h);
    if (drawn.w > 0 && drawn.h > 0) {
        send(&drawn);
    }
}

// ---- The clock.

// Before SDL_Init, as classic SDL 1.2 does, the clock answers and the
// delay waits all the same.
uint32_t window_ticks(void)
{
    return library != NULL ? sdl.GetTicks() : 0;
}

void window_delay(uint32_t ms)
{
    if (library != NULL) {
        sdl.Delay(ms);
        return;
    }
    struct timespec left = { (time_t)(ms / 1000), (long)(ms % 1000) * 1000000L };
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// ---- What happens to the window (input.cpp hands it on).

int window_started(void)
{
    return started;
}

int window_changed(const SDL_WindowEvent *e)
{
    if (e->event == SDL_WINDOWEVENT_EXPOSED || e->event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        redraw();
    }
    if (e->event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        focused = 1;
        // By now the window manager has the window on the screen, full
        // screen or not (x11.cpp says why it may not be).
        x11_ask_full_screen(window);
    }
    // Without a window manager the window may never have the keyboard to
    // lose; hidden or made an icon, it is away all the same.
    if ((e->event == SDL_WINDOWEVENT_FOCUS_LOST && focused) || e->event == SDL_WINDOWEVENT_HIDDEN
        || e->event == SDL_WINDOWEVENT_MINIMIZED) {
        focused = 0;
        return 1;
    }
    return 0;
}
