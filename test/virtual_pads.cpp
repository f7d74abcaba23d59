// Game controllers of a test's own, on the SDL 2 the game's own SDL 1.2 has
// loaded (virtual_pads.h).
#include <SDL2/SDL.h>

#include <dlfcn.h>

#include "controller_desc.h"
#include "virtual_pads.h"

namespace {

const int MAX_PADS = 8;
SDL_Joystick *pads[MAX_PADS];
SDL_JoystickID ids[MAX_PADS];
int count;

template <typename F> F sdl2(const char *name)
{
    static void *library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    return library ? (F)dlsym(library, name) : (F)NULL;
}

// The pad's place in SDL 2's list now: places move as pads come and go.
int index_of(int pad)
{
    auto number = sdl2<int (*)(void)>("SDL_NumJoysticks");
    auto id_at = sdl2<SDL_JoystickID (*)(int)>("SDL_JoystickGetDeviceInstanceID");
    for (int i = 0; i < number(); i++) {
        if (id_at(i) == ids[pad]) {
            return i;
        }
    }
    return -1;
}

}

int virtual_pad_plug(void)
{
    auto attach = sdl2<int (*)(const SDL_VirtualJoystickDesc *)>("SDL_JoystickAttachVirtualEx");
    if (attach == NULL || count == MAX_PADS) {
        return -1;
    }
    SDL_VirtualJoystickDesc desc = test_controller();
    int index = attach(&desc);
    if (index < 0) {
        return -1;
    }
    pads[count] = sdl2<SDL_Joystick *(*)(int)>("SDL_JoystickOpen")(index);
    ids[count] = sdl2<SDL_JoystickID (*)(SDL_Joystick *)>("SDL_JoystickInstanceID")(pads[count]);
    return count++;
}

void virtual_pad_unplug(int pad)
{
    sdl2<void (*)(SDL_Joystick *)>("SDL_JoystickClose")(pads[pad]);
    sdl2<int (*)(int)>("SDL_JoystickDetachVirtual")(index_of(pad));
}

void virtual_pad_button(int pad, int button, int down)
{
    sdl2<int (*)(SDL_Joystick *, int, Uint8)>("SDL_JoystickSetVirtualButton")(pads[pad], button, (Uint8)down);
}
