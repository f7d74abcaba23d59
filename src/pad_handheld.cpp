// The handheld's pad: joystick 0's buttons, numbered as the GP2X numbers
// them, which are the game's own button numbers.  Its every event reaches
// the game as it came.
#include "pad.h"
#include "snarvel.h"

int pad_held(int button)
{
    return SDL_JoystickGetButton(joystick, button);
}

int pad_event(SDL_Event *event)
{
    (void)event;
    return 1;
}

int pad_pressed(SDL_Event *event)
{
    (void)event;
    return 0;
}
