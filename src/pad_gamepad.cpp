// A gamepad read as the handheld's pad.  Its d-pad, and its left stick
// pushed past a dead zone, hold the direction buttons; its Start holds
// Start and its Back or Select holds Select; its other buttons hold
// nothing.  Where the pad has those controls is the build's own matter
// (gamepad.h).  The controls still ask what is held when they look, and a
// button-down reaches them whenever the pad comes to hold one of those:
// from the pad's own button-down, from a movement of its d-pad or stick,
// or, where SDL sends no event at all, from what it is seen to hold.
#include "gamepad.h"
#include "pad.h"
#include "snarvel.h"

// The handheld's buttons the pad can hold, in the order a press of several
// at once is told.
static const int BUTTONS[] = { BTN_UP, BTN_LEFT, BTN_DOWN, BTN_RIGHT, BTN_START, BTN_SELECT };
static const int BUTTON_COUNT = sizeof BUTTONS / sizeof BUTTONS[0];

// The buttons held when the input layer last looked, a bit each.
static int held_at_last_look;

static int stick_pushed(int axis, int sign)
{
    return SDL_JoystickNumAxes(joystick) > axis && sign * SDL_JoystickGetAxis(joystick, axis) > GAMEPAD_DEAD_ZONE;
}

int pad_held(int button)
{
    if (joystick == NULL) {
        return 0;
    }
    switch (button) {
    case BTN_UP:
    case BTN_LEFT:
    case BTN_DOWN:
    case BTN_RIGHT: {
        int axis = button == BTN_UP || button == BTN_DOWN ? GAMEPAD_STICK_Y : GAMEPAD_STICK_X;
        int sign = button == BTN_UP || button == BTN_LEFT ? -1 : 1;
        return stick_pushed(axis, sign) || gamepad_dpad_held(button);
    }
    case BTN_START:
    case BTN_SELECT: {
        int number = gamepad_button_for(button);
        return number >= 0 && SDL_JoystickGetButton(joystick, number);
    }
    }
    return 0;
}

// The buttons held now that were not at the last look.
static int newly_held(void)
{
    int held = 0;
    for (int i = 0; i < BUTTON_COUNT; i++) {
        held |= pad_held(BUTTONS[i]) << i;
    }
    int newly = held & ~held_at_last_look;
    held_at_last_look = held;
    return newly;
}

// A button-down for the first of `newly`, as if the pad's button for it
// had gone down; 0 when there is none.
static int press_first(int newly, SDL_Event *event)
{
    for (int i = 0; i < BUTTON_COUNT; i++) {
        if (newly & 1 << i) {
            as_button_down(event, BUTTONS[i]);
            return 1;
        }
    }
    return 0;
}

int pad_event(SDL_Event *event)
{
    int newly = newly_held();
    if (event->type != SDL_JOYAXISMOTION && event->type != SDL_JOYHATMOTION) {
        return 1;
    }
    return press_first(newly, event);
}

int pad_pressed(SDL_Event *event)
{
    if (joystick == NULL) {
        return 0;
    }
    return press_first(newly_held(), event);
}
