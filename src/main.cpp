// Snarvel: steer a one-pixel head that never stops; reach the hourglass
// target, never your own trail.
//
// Start reading here.  main brings up SDL and the first game (start_up) and
// enters the play loop in game.cpp, which never comes back: every run that
// gets past start-up ends in quit_to_launcher, which hands the handheld back
// to its menu by replacing this process.  draw.cpp holds the pixel access
// the play loop draws and looks with; input.cpp lets a desktop keyboard
// stand in for the handheld's pad.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "draw.h"
#include "game.h"
#include "snarvel.h"

// The launcher, started in its own directory.  A build may point these at a
// stand-in; on the handheld they are the menu's own.
#ifndef LAUNCHER_DIR
#define LAUNCHER_DIR "/usr/gp2x"
#endif
#ifndef LAUNCHER_PATH
#define LAUNCHER_PATH "/usr/gp2x/gp2xmenu"
#endif

// The shipped digit sheet, built in so that a score can always be shown.
static const unsigned char BUILTIN_DIGITS[] = {
#include "digits_bmp.inc"
};

SDL_Surface *screen;
Uint32 white;
Uint32 black;
SDL_Surface *digit_sheet;
SDL_Joystick *joystick;

// The largest sheet the game reads.  SDL's loaders allocate the size a
// header claims before reading a pixel; this keeps a replaced sheet to a
// few megabytes, whatever its header says.
static const int SHEET_MAX_W = 1024;
static const int SHEET_MAX_H = 1024;

static const Uint32 BI_RGB = 0;         // uncompressed
static const Uint32 BI_BITFIELDS = 3;   // uncompressed, with colour masks

static Uint32 le16(const Uint8 *p)
{
    return p[0] | p[1] << 8;
}

static Uint32 le32(const Uint8 *p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | (Uint32)p[3] << 24;
}

// Whether SDL may read the sheet: an uncompressed BMP of a sensible size
// whose header, palette and pixels are all in the file.  SDL's own loaders
// trust the header (a claimed size, a palette longer than the depth allows)
// and read past a short file.  Leaves the stream at its start; says why not
// in SDL_GetError().
static int sheet_is_readable(SDL_RWops *stream)
{
    int size = SDL_RWseek(stream, 0, RW_SEEK_END);
    Uint8 head[14 + 40];
    memset(head, 0, sizeof head);
    if (size < 0 || SDL_RWseek(stream, 0, RW_SEEK_SET) != 0
        || SDL_RWread(stream, head, 1, 18) != 18 || head[0] != 'B' || head[1] != 'M') {
        SDL_SetError("it is not a BMP file");
        return 0;
    }
    Uint32 header = le32(head + 14);
    int core = header == 12;    // the old OS/2 header: 16-bit sizes, 3-byte colours
    if (!core && header != 40 && header != 52 && header != 56 && header != 108
        && header != 124) {
        SDL_SetError("its header is of an unknown kind");
        return 0;
    }
    int info = core ? 12 : 40;
    if ((Uint32)size < 14 + header
        || SDL_RWread(stream, head + 18, 1, info - 4) != info - 4) {
        SDL_SetError("it ends inside its header");
        return 0;
    }
    Sint32 width = core ? (Sint32)le16(head + 18) : (Sint32)le32(head + 18);
    Sint32 height = core ? (Sint32)le16(head + 20) : (Sint32)le32(head + 22);
    Uint32 bpp = core ? le16(head + 24) : le16(head + 28);
    Uint32 compression = core ? BI_RGB : le32(head + 30);
    Uint32 colours = core ? 0 : le32(head + 46);
    Uint32 offset = le32(head + 10);
    SDL_RWseek(stream, 0, RW_SEEK_SET);

    if (width < 10 * GLYPH_W || height < -SHEET_MAX_H || height > SHEET_MAX_H
        || (height > -GLYPH_H && height < GLYPH_H) || width > SHEET_MAX_W) {
        SDL_SetError("its header claims %dx%d pixels; a sheet has from %dx%d to %dx%d",
                     (int)width, (int)height, 10 * GLYPH_W, GLYPH_H, SHEET_MAX_W, SHEET_MAX_H);
        return 0;
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        SDL_SetError("it has %u bits per pixel", (unsigned)bpp);
        return 0;
    }
    if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bpp == 16 || bpp == 32))) {
        SDL_SetError("it is compressed");
        return 0;
    }
    if (bpp <= 8) {
        Uint32 most = 1u << bpp;
        if (colours > most) {
            SDL_SetError("its palette claims %u colours for %u bits per pixel",
                         (unsigned)colours, (unsigned)bpp);
            return 0;
        }
        Uint32 palette = (colours ? colours : most) * (core ? 3 : 4);
        if ((Uint32)size < 14 + header + palette) {
            SDL_SetError("it ends inside its palette");
            return 0;
        }
    }
    Uint32 rows = (Uint32)(height < 0 ? -height : height);
    Uint32 stride = ((Uint32)width * bpp + 31) / 32 * 4;
    if (offset < 14 + header || offset > (Uint32)size
        || ((Uint32)size - offset) / stride < rows) {
        SDL_SetError("it ends before its last row of pixels");
        return 0;
    }
    return 1;
}

// Reads and converts a digit sheet; NULL, with the reason in SDL_GetError(),
// when it cannot serve the score screen.
static SDL_Surface *read_digit_sheet(SDL_RWops *stream)
{
    if (stream == NULL) {
        return NULL;
    }
    if (!sheet_is_readable(stream)) {
        SDL_RWclose(stream);
        return NULL;
    }
    SDL_Surface *loaded = SDL_LoadBMP_RW(stream, 1);
    if (loaded == NULL) {
        return NULL;
    }
    SDL_Surface *sheet = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    return sheet;
}

SDL_Surface *load_digit_sheet(void)
{
    SDL_Surface *sheet = read_digit_sheet(SDL_RWFromFile("digits.bmp", "rb"));
    if (sheet != NULL) {
        return sheet;
    }
    char reason[200];
    strncpy(reason, SDL_GetError(), sizeof reason - 1);
    reason[sizeof reason - 1] = '\0';
    sheet = read_digit_sheet(SDL_RWFromConstMem(BUILTIN_DIGITS, sizeof BUILTIN_DIGITS));
    if (sheet != NULL) {
        fprintf(stderr, "digits.bmp is not usable (%s); using the built-in digits\n", reason);
    } else {
        fprintf(stderr, "digits.bmp is not usable (%s), nor are the built-in digits (%s);"
                " the score will be shown without digits\n", reason, SDL_GetError());
    }
    return sheet;
}

int start_up(struct game *g)
{
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        fprintf(stderr, "Unable to initialise SDL: %s\n", SDL_GetError());
        return 1;
    }
    screen = SDL_SetVideoMode(SCREEN_W, SCREEN_H, 0, SDL_FULLSCREEN | SDL_ANYFORMAT);
    if (screen == NULL) {
        fprintf(stderr, "Unable to set video mode: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    white = SDL_MapRGB(screen->format, 255, 255, 255);
    black = SDL_MapRGB(screen->format, 0, 0, 0);
    SDL_WM_SetCaption("Snarvel", NULL);
    digit_sheet = load_digit_sheet();

    srand((unsigned)time(NULL));
    new_game(g);
    SDL_FillRect(screen, NULL, black);
    SDL_UpdateRect(screen, 0, 0, 0, 0);
    // The head's own pixel stays black: the first frame moves before it paints.
    draw_target(g->target_x, g->target_y, white);

    SDL_ShowCursor(0);
    joystick = SDL_JoystickOpen(0);
    frame_wait();
    g->end_mode = END_CONFIRM;
    return 0;
}

void quit_to_launcher(void)
{
    SDL_Quit();
    // Nothing is left to do if these fail: the process ends below instead.
    int ignored = chdir(LAUNCHER_DIR);
    (void)ignored;
    execl(LAUNCHER_PATH, LAUNCHER_PATH, (char *)NULL);
    exit(0);
}

int main(int argc, char *argv[])
{
    (void)argc;
    (void)argv;
    struct game g;
    if (start_up(&g) != 0) {
        return 1;
    }
    play(&g);
}
