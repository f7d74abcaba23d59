// The game controller the tests plug into SDL 2, as SDL 2 describes a
// virtual one: its whole layout of buttons and axes, named as the tests'.
// Shared by the preloaded pad of the end-to-end tests (virtual_pad.cpp)
// and the own SDL's pads test (virtual_pads.cpp).
#ifndef CONTROLLER_DESC_H
#define CONTROLLER_DESC_H

#include <SDL2/SDL.h>

#include <string.h>

inline SDL_VirtualJoystickDesc test_controller(void)
{
    SDL_VirtualJoystickDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Snarvel's test pad";
    return desc;
}

#endif
