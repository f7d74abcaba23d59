// Snarvel: steer a one-pixel head that never stops; reach the hourglass
// target, never your own trail.
//
// Start reading here.  main brings up SDL and the first game (start_up) and
// enters the play loop in game.cpp, which never comes back: every run that
// gets past start-up ends in quit_to_launcher, which hands the handheld back
// to its menu by replacing this process.  draw.cpp holds the pixel access
// the play loop draws and looks with; sheet.cpp reads the score screen's
// digits; input.cpp lets a desktop keyboard stand in for the handheld's pad.
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include "draw.h"
#include "game.h"
#include "sheet.h"
#include "snarvel.h"

// The launcher, started in its own directory.  A build may point these at a
// stand-in; on the handheld they are the menu's own.
#ifndef LAUNCHER_DIR
#define LAUNCHER_DIR "/usr/gp2x"
#endif
#ifndef LAUNCHER_PATH
#define LAUNCHER_PATH "/usr/gp2x/gp2xmenu"
#endif

SDL_Surface *screen;
Uint32 white;
Uint32 black;
SDL_Surface *digit_sheet;
SDL_Joystick *joystick;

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
