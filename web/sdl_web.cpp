// The browser's side of the game's SDL 1.2: what the shared layer (layer/)
// leaves to a platform, over the page.  Emscripten's own SDL, a
// reimplementation in JavaScript, is left out where the game would feel it:
//
// - The screen is plain memory in the canvas's byte order (red, green,
//   blue, alpha), and SDL_UpdateRect puts just the rectangle it names onto
//   the page's canvas.  Emscripten's SDL copies the whole canvas into
//   memory at every lock and back at every unlock.
// - Input comes from the page (page.js), which decides what reaches the
//   game: keys without their auto-repeats, touches as keys, and a pad read
//   once a frame, its every change queued as SDL 1.2 queues it.  Emscripten's SDL takes every key of the page, the
//   browser's own shortcuts too, queues a change for every button and axis
//   of a pad it has just found, and asks the browser for its pads again
//   for every button read.
// - The clock is the page's monotonic one (performance.now), which stands
//   still while the page holds the game: a hidden tab, a window that lost
//   the focus, a frozen page.  Emscripten's is the wall clock, which jumps
//   when the system's clock is set.  SDL_Delay does not return while the
//   game is held, so no step is taken then.
//
// The JavaScript half of this is web/layer.js, on the game's Module.
#include <emscripten.h>

#include "layer.h"

const Uint32 PLATFORM_RMASK = 0x000000ff;
const Uint32 PLATFORM_GMASK = 0x0000ff00;
const Uint32 PLATFORM_BMASK = 0x00ff0000;
const Uint32 PLATFORM_OPAQUE = 0xff000000;

// ---- The canvas.

EM_JS(void, size_canvas, (int w, int h), {
    Module['canvas'].width = w;
    Module['canvas'].height = h;
});

EM_JS(void, show_rect, (const void *pixels, int width, int height, int x, int y, int w, int h), {
    var image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
    Module['canvas'].getContext('2d').putImageData(image, 0, 0, x, y, w, h);
});

EM_JS(void, show_cursor, (int shown), {
    Module['canvas'].style.cursor = shown ? 'auto' : 'none';
});

int platform_open_screen(int w, int h)
{
    size_canvas(w, h);
    return 1;
}

void platform_show(const SDL_Surface *screen, int x, int y, int w, int h)
{
    show_rect(screen->pixels, screen->w, screen->h, x, y, w, h);
}

// The page queues its input as it comes (web_key).
void platform_pump(void)
{
}

// ---- The clock, and the pad, read once a frame: every frame sleeps, if
// only for 0 ms, between painting the head and polling for an event.

EM_JS(void, start_clock, (), {
    Module['layer'].start();
});

EM_JS(double, game_time, (), {
    return Module['layer'].now();
});

EM_ASYNC_JS(void, game_sleep, (double ms), {
    await Module['layer'].sleep(ms);
});

// Fills the pad's buttons, held bits and axes; 0 buttons with no pad.  0
// when nothing on it has moved, and nothing is filled.
EM_JS(int, read_pad, (int *buttons, int *axes, Uint32 *held, Sint16 *axis, int max_buttons, int max_axes), {
    var pad = Module['layer'].pad();
    if (pad === undefined) {
        return 0;
    }
    var b = pad ? Math.min(pad.buttons.length, max_buttons) : 0;
    var a = pad ? Math.min(pad.axes.length, max_axes) : 0;
    var bits = 0;
    for (var i = 0; i < b; i++) {
        if (pad.buttons[i].pressed) {
            bits |= 1 << i;
        }
    }
    for (var j = 0; j < a; j++) {
        var v = Math.max(-1, Math.min(1, pad.axes[j]));
        HEAP16[(axis >> 1) + j] = Math.round(v * 32767);
    }
    HEAP32[buttons >> 2] = b;
    HEAP32[axes >> 2] = a;
    HEAPU32[held >> 2] = bits >>> 0;
    return 1;
});

Uint32 platform_ticks(void)
{
    return (Uint32)game_time();
}

void platform_delay(Uint32 ms)
{
    game_sleep(ms);
    int buttons = 0, axes = 0;
    Uint32 held = 0;
    Sint16 axis[PAD_MAX_AXES] = { 0 };
    if (read_pad(&buttons, &axes, &held, axis, PAD_MAX_BUTTONS, PAD_MAX_AXES)) {
        layer_pad_plug(buttons, axes);
        layer_pad_buttons(held);
        for (int i = 0; i < axes; i++) {
            layer_pad_axis(i, axis[i]);
        }
    }
}

// ---- Keys, as the page passes them on: the browser's key codes, which
// the game's key table (web/keys_browser.cpp, from web/keys.txt) is
// written in.

extern "C" EMSCRIPTEN_KEEPALIVE void web_key(int down, int key)
{
    layer_key(down, (SDLKey)key);
}

extern "C" EMSCRIPTEN_KEEPALIVE void web_key_up_in_turn(int key)
{
    layer_key_up_in_turn((SDLKey)key);
}

// ---- The rest of what the game asks of a platform.

int platform_start(int)
{
    start_clock();
    return 1;
}

// The page takes the game's exit as the end of the game.
void platform_stop(void)
{
}

// The page has its title.
void platform_title(const char *)
{
}

void platform_cursor(int shown)
{
    show_cursor(shown);
}
