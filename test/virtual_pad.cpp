// A gamepad for the real game on sdl12-compat, where the test machine has
// none: preloaded into the game, it attaches a virtual game controller to
// SDL 2 just before the game's SDL_Init lists joysticks, so that the game
// opens it as joystick 0, and presses its controls as a test asks.
//
// The test writes commands, a line each, to the FIFO named by VIRTUAL_PAD:
//   button N 1|0   press or let go of button N (SDL 2's controller layout)
//   axis N VALUE   move axis N to VALUE (-32768 to 32767)
//   unplug         detach the pad, as pulling its cable would
//
// SDL 2 is called through dlsym on the library sdl12-compat has loaded,
// never linked: the game must keep running on sdl12-compat's SDL 2.  Only
// its joystick subsystem is started here, as sdl12-compat starts it, so
// that the pad behaves as a real one does under sdl12-compat: SDL 2 reads
// its state when the game pumps events.
#include <SDL2/SDL.h>

#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "controller_desc.h"

namespace {

void *sdl2;
SDL_Joystick *pad;
int pad_index = -1;

template <typename F> F sdl2_function(const char *name)
{
    return (F)dlsym(sdl2, name);
}

void *follow_commands(void *fifo)
{
    FILE *in = fopen((const char *)fifo, "r");
    if (in == NULL) {
        perror("virtual pad");
        return NULL;
    }
    auto set_button = sdl2_function<int (*)(SDL_Joystick *, int, Uint8)>("SDL_JoystickSetVirtualButton");
    auto set_axis = sdl2_function<int (*)(SDL_Joystick *, int, Sint16)>("SDL_JoystickSetVirtualAxis");
    auto detach = sdl2_function<int (*)(int)>("SDL_JoystickDetachVirtual");
    char line[128];
    while (fgets(line, sizeof line, in)) {
        int n, value;
        if (sscanf(line, "button %d %d", &n, &value) == 2) {
            set_button(pad, n, (Uint8)value);
        } else if (sscanf(line, "axis %d %d", &n, &value) == 2) {
            set_axis(pad, n, (Sint16)value);
        } else if (strncmp(line, "unplug", 6) == 0) {
            detach(pad_index);
        }
    }
    fclose(in);
    return NULL;
}

void attach_pad()
{
    const char *fifo = getenv("VIRTUAL_PAD");
    sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_NOW);
    if (fifo == NULL || sdl2 == NULL) {
        fprintf(stderr, "virtual pad: no VIRTUAL_PAD, or no SDL 2\n");
        return;
    }
    sdl2_function<int (*)(Uint32)>("SDL_InitSubSystem")(SDL_INIT_JOYSTICK);
    SDL_VirtualJoystickDesc desc = test_controller();
    pad_index = sdl2_function<int (*)(const SDL_VirtualJoystickDesc *)>("SDL_JoystickAttachVirtualEx")(&desc);
    pad = sdl2_function<SDL_Joystick *(*)(int)>("SDL_JoystickOpen")(pad_index);
    pthread_t thread;
    pthread_create(&thread, NULL, follow_commands, (void *)fifo);
    pthread_detach(thread);
}

}

// SDL 1.2's SDL_Init, as the game calls it.
extern "C" int SDL_Init(Uint32 flags)
{
    static int (*real)(Uint32) = (int (*)(Uint32))dlsym(RTLD_NEXT, "SDL_Init");
    if (pad == NULL) {
        attach_pad();
    }
    return real(flags);
}
