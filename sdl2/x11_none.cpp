// No X11: where the library is built without Xlib, there is no window
// manager of X's to ask.
#include "x11.h"

void x11_ask_full_screen(SDL_Window *)
{
}
