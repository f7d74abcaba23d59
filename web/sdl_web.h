/* What the game uses of SDL 1.2 that Emscripten's SDL headers leave out.
 * The web build includes this before every source (-include). */
#ifndef SDL_WEB_H
#define SDL_WEB_H

#include <SDL.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The layer's (layer/events.cpp), indexed by the page's key numbers. */
Uint8 *SDL_GetKeyState(int *numkeys);

#ifdef __cplusplus
}
#endif

#endif
