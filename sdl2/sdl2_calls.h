// SDL 2, loaded at run time by window.cpp: the functions the game's own
// SDL 1.2 uses of it, each named once here, reached through `sdl` (sdl.Init
// and so on).  SDL 2's headers only: this library stands in for SDL 1.2,
// whose functions have the same names as SDL 2's.
#ifndef SDL2_CALLS_H
#define SDL2_CALLS_H

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#define SDL2_CALLS(CALL)                                                            \
    CALL(Init) CALL(Quit) CALL(GetError) CALL(GetTicks) CALL(Delay) CALL(PollEvent) \
    CALL(GetDesktopDisplayMode) CALL(CreateWindow) CALL(DestroyWindow)            \
    CALL(SetWindowTitle) CALL(ShowWindow) CALL(GetWindowSurface)                   \
    CALL(UpdateWindowSurface) CALL(UpdateWindowSurfaceRects) CALL(MapRGB)          \
    CALL(FillRect) CALL(ShowCursor) CALL(NumJoysticks) CALL(IsGameController)      \
    CALL(GameControllerOpen) CALL(GameControllerClose)                             \
    CALL(GameControllerGetJoystick) CALL(JoystickInstanceID) CALL(SetHint)       \
    CALL(SetHintWithPriority)                                                     \
    CALL(GetCurrentVideoDriver) CALL(GetWindowWMInfo) CALL(GetWindowSize)         \
    CALL(CreateRGBSurfaceWithFormatFrom) CALL(FreeSurface) CALL(WaitEventTimeout)

struct sdl2_calls {
#define POINTER(name) decltype(&SDL_##name) name;
    SDL2_CALLS(POINTER)
#undef POINTER
};
extern struct sdl2_calls sdl;

#endif
