// Preloaded into the game by test/presses.py: every key-down the game takes
// from its queue, written to PRESS_LOG as a line "KEY HELD", HELD being
// whether SDL_GetKeyState held the key as the game took it.  The game
// decides from what is held, so a key-down taken unheld is a press lost.
#include <SDL.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

extern "C" int SDL_PollEvent(SDL_Event *event)
{
    static int (*next)(SDL_Event *) = (int (*)(SDL_Event *))dlsym(RTLD_NEXT, "SDL_PollEvent");
    static int log = open(getenv("PRESS_LOG"), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    int got = next(event);
    if (got && event != NULL && event->type == SDL_KEYDOWN) {
        char line[32];
        int length = snprintf(line, sizeof line, "%d %d\n", (int)event->key.keysym.sym,
                              SDL_GetKeyState(NULL)[event->key.keysym.sym]);
        if (write(log, line, (size_t)length) != length) {
            abort();
        }
    }
    return got;
}
