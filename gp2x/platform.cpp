// The handheld's side of the game's own SDL 1.2 (layer/): the screen on
// the framebuffer, the buttons from the MMSP2's GPIO registers, the clock
// from gettimeofday.  Built with the handheld's own C runtime (libc/);
// where each hardware fact comes from, and what only a device can confirm,
// is in docs/handheld.md.
//
// The screen is the layer's surface, 32 bits a pixel, and every rectangle
// SDL_UpdateRect names is written to the framebuffer as 16-bit RGB565: a
// step of the game converts its one pixel.  The buttons are read at every
// poll, and each change is reported to the layer, which holds it and
// queues its event, as the GP2X's own SDL numbers joystick 0's buttons.
// SIGINT and SIGTERM are a quit, as in every SDL 1.2.
#include <errno.h>
#include <fcntl.h>
#include <linux/fb.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include "layer.h"

// The tests on a desktop name stand-in files instead.
#ifndef GP2X_FRAMEBUFFER
#define GP2X_FRAMEBUFFER "/dev/fb0"
#endif
#ifndef GP2X_MEMORY
#define GP2X_MEMORY "/dev/mem"
#endif

const Uint32 PLATFORM_RMASK = 0x00ff0000;
const Uint32 PLATFORM_GMASK = 0x0000ff00;
const Uint32 PLATFORM_BMASK = 0x000000ff;
const Uint32 PLATFORM_OPAQUE = 0;

// The MMSP2's registers, from the start of its I/O space; pressed reads
// as a clear bit.
static const unsigned long IO_BASE = 0xC0000000;
static const size_t IO_SIZE = 0x10000;
static const unsigned GPIO_C = 0x1184;  // bits 8-15: Start, Select, L, R, A, B, X, Y
static const unsigned GPIO_D = 0x1186;  // bit 6 volume down, 7 volume up, 11 the stick pressed
static const unsigned GPIO_M = 0x1198;  // bits 0-7: up, up-left, left, down-left, down, down-right, right, up-right

// Joystick 0's buttons as the GP2X's SDL numbers them: the stick's eight
// directions 0-7 in GPIO M's order, then 8-15 in GPIO C's, then these.
static const int BUTTON_VOLUME_UP = 16;
static const int BUTTON_VOLUME_DOWN = 17;
static const int BUTTON_STICK = 18;
static const int BUTTON_COUNT = 19;

// What the framebuffer answers when it is asked nothing: the GP2X's own
// screen.
static const int DEFAULT_W = 320, DEFAULT_H = 240;

static int framebuffer = -1;
static Uint8 *fb_map;            // NULL while nothing is mapped
static size_t fb_map_size;
static Uint8 *fb_visible;       // the shown screen's top-left pixel
static int fb_pitch;            // bytes a row

static int memory = -1;
static const volatile Uint16 *io = NULL;

static struct timeval origin;
static int has_origin;

// SIGINT or SIGTERM, taken as a quit at the next poll, as SDL 1.2 takes them.
static volatile sig_atomic_t quit_asked;

// ---- The clock: the time of day, as the GP2X's own SDL keeps it, since
// Linux 2.4 has no clock that never goes back (the layer's SDL_GetTicks
// makes it one).

static void set_origin(void)
{
    if (!has_origin) {
        gettimeofday(&origin, NULL);
        has_origin = 1;
    }
}

Uint32 platform_ticks(void)
{
    set_origin();
    struct timeval now;
    gettimeofday(&now, NULL);
    // In Uint32, which wraps as SDL 1.2's clock does, where a 32-bit
    // time_t times 1000 would overflow after 24 days, or go negative when
    // the clock is set back past the start.
    return (Uint32)(now.tv_sec - origin.tv_sec) * 1000u + (Uint32)((now.tv_usec - origin.tv_usec) / 1000);
}

// Waits its whole time, however often a signal wakes it.
void platform_delay(Uint32 ms)
{
    struct timespec left;
    left.tv_sec = (time_t)(ms / 1000);
    left.tv_nsec = (long)(ms % 1000) * 1000000L;
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// ---- Starting and stopping.

static void ask_to_quit(int)
{
    quit_asked = 1;
}

// Without /dev/mem (not root, or not the handheld) there is no pad, and the
// game plays without steering, as with no joystick.
int platform_start(int pads)
{
    set_origin();
    signal(SIGINT, ask_to_quit);
    signal(SIGTERM, ask_to_quit);
    if (pads && io == NULL) {
        memory = open(GP2X_MEMORY, O_RDONLY);
        void *m = memory < 0 ? MAP_FAILED : mmap(NULL, IO_SIZE, PROT_READ, MAP_SHARED, memory, (off_t)IO_BASE);
        if (m == MAP_FAILED) {
            if (memory >= 0) {
                close(memory);
            }
            memory = -1;
        } else {
            io = (const volatile Uint16 *)m;
            layer_pad_plug(BUTTON_COUNT, 0);
        }
    }
    return 1;
}

void platform_stop(void)
{
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    if (fb_map != NULL) {
        munmap(fb_map, fb_map_size);
        fb_map = NULL;
    }
    if (framebuffer >= 0) {
        close(framebuffer);
        framebuffer = -1;
    }
    if (io != NULL) {
        munmap((void *)io, IO_SIZE);
        io = NULL;
        close(memory);
        memory = -1;
        layer_pad_plug(0, 0);
    }
}

void platform_title(const char *)
{
}

void platform_cursor(int)
{
}

// ---- The screen.

int platform_open_screen(int w, int h)
{
    if (framebuffer < 0) {
        framebuffer = open(GP2X_FRAMEBUFFER, O_RDWR);
        if (framebuffer < 0) {
            SDL_SetError("Couldn't open %s", GP2X_FRAMEBUFFER);
            return 0;
        }
    }
    // A framebuffer that answers nothing (a stand-in) is the GP2X's screen.
    struct fb_var_screeninfo var;
    struct fb_fix_screeninfo fix;
    if (ioctl(framebuffer, FBIOGET_VSCREENINFO, &var) != 0 || ioctl(framebuffer, FBIOGET_FSCREENINFO, &fix) != 0) {
        var.xres = DEFAULT_W;
        var.yres = DEFAULT_H;
        var.xoffset = var.yoffset = 0;
        var.bits_per_pixel = 16;
        fix.line_length = DEFAULT_W * 2;
        fix.smem_len = DEFAULT_W * DEFAULT_H * 2;
    }
    if (var.bits_per_pixel != 16) {
        SDL_SetError("%s is %u bits a pixel; the game draws 16", GP2X_FRAMEBUFFER, (unsigned)var.bits_per_pixel);
        return 0;
    }
    if ((int)var.xres < w || (int)var.yres < h) {
        SDL_SetError("%s is %ux%u, smaller than %dx%d", GP2X_FRAMEBUFFER, (unsigned)var.xres, (unsigned)var.yres, w, h);
        return 0;
    }
    // The driver's word for where the shown part lies is checked, not
    // trusted: in 64 bits, since on the handheld's 32 a large offset wraps
    // round to a place before the mapping.  Rows of 16-bit pixels stored
    // as such must start on an even byte.
    Uint64 offset = (Uint64)var.yoffset * fix.line_length + (Uint64)var.xoffset * 2;
    Uint64 end = offset + (Uint64)fix.line_length * (Uint64)(h - 1) + (Uint64)w * 2;
    if (fix.line_length < (Uint64)w * 2 || fix.line_length % 2 != 0 || end > fix.smem_len) {
        SDL_SetError("%s shows its %ux%u screen outside its %u bytes (offset %u,%u, %u bytes a line)",
                     GP2X_FRAMEBUFFER, (unsigned)var.xres, (unsigned)var.yres, (unsigned)fix.smem_len,
                     (unsigned)var.xoffset, (unsigned)var.yoffset, (unsigned)fix.line_length);
        return 0;
    }
    size_t size = (size_t)end;
    if (fb_map != NULL) {
        munmap(fb_map, fb_map_size);
    }
    void *m = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, framebuffer, 0);
    if (m == MAP_FAILED) {
        fb_map = NULL;
        SDL_SetError("Couldn't map %s", GP2X_FRAMEBUFFER);
        return 0;
    }
    fb_map = (Uint8 *)m;
    fb_map_size = size;
    fb_visible = fb_map + (size_t)offset;
    fb_pitch = (int)fix.line_length;
    return 1;
}

void platform_show(const SDL_Surface *screen, int x, int y, int w, int h)
{
    for (int row = y; row < y + h; row++) {
        const Uint32 *from = (const Uint32 *)((const Uint8 *)screen->pixels + row * screen->pitch) + x;
        Uint16 *to = (Uint16 *)(fb_visible + row * fb_pitch) + x;
        for (int i = 0; i < w; i++) {
            Uint32 p = from[i];
            to[i] = (Uint16)((p >> 8 & 0xf800) | (p >> 5 & 0x07e0) | (p >> 3 & 0x001f));
        }
    }
}

// ---- The buttons.

// Joystick 0's buttons held now, a bit a button.
static Uint32 buttons_held(void)
{
    Uint32 c = (Uint16)~io[GPIO_C / 2], d = (Uint16)~io[GPIO_D / 2], m = (Uint16)~io[GPIO_M / 2];
    return (m & 0xff) | (c & 0xff00)
        | (d >> 7 & 1) << BUTTON_VOLUME_UP | (d >> 6 & 1) << BUTTON_VOLUME_DOWN
        | (d >> 11 & 1) << BUTTON_STICK;
}

void platform_pump(void)
{
    if (quit_asked) {
        quit_asked = 0;
        layer_quit();
    }
    if (io != NULL) {
        layer_pad_buttons(buttons_held());
    }
}
