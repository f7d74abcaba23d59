// The bare SDL 1.2 program: the game's screen and pacing with nothing of
// the game, a trail of one pixel a frame along the rows.  Ends on a quit.
#include <stdio.h>

#include "bare_frame.h"

int main(int argc, char *argv[])
{
    (void)argc;
    (void)argv;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        fprintf(stderr, "bare: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface *s = SDL_SetVideoMode(320, 240, 0, SDL_FULLSCREEN | SDL_ANYFORMAT);
    if (s == NULL) {
        fprintf(stderr, "bare: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    Uint32 white = SDL_MapRGB(s->format, 255, 255, 255);
    SDL_FillRect(s, NULL, SDL_MapRGB(s->format, 0, 0, 0));
    SDL_UpdateRect(s, 0, 0, 0, 0);
    bare_wait();
    SDL_Event event;
    event.type = SDL_NOEVENT;
    for (int i = 0; event.type != SDL_QUIT; i++) {
        event.type = SDL_NOEVENT;
        bare_frame(s, i % 320, i / 320 % 240, white, &event);
    }
    SDL_Quit();
    return 0;
}
