// A desktop gamepad read as the handheld's pad.  Its d-pad, and its left
// stick pushed past a dead zone, hold the direction buttons; its Start
// holds Start and its Back or Select holds Select; its other buttons hold
// nothing.  The controls still ask what is held when they look, and a
// button-down reaches them whenever the pad comes to hold one of those:
// from the pad's own button-down, from a movement of its d-pad or stick,
// or, where SDL sends no event at all, from what it is seen to hold.
//
// The pad reaches the game numbered in one of two ways:
//
// - sdl12-compat's game-controller mode, which the start script turns on,
//   numbers every pad SDL 2 knows in one fixed layout: 21 buttons or more
//   and no hat, the d-pad on buttons 11 to 14, Back on 4, Start on 6, the
//   left stick on axes 0 and 1.  Its version 1.2.60 sends no joystick
//   event in that mode (it never starts SDL 2's game-controller events),
//   so a press is seen only in what the pad holds.
// - Classic SDL 1.2 numbers a Linux pad's buttons in the order of their
//   input codes: the face buttons, the shoulders, Select, Start, then Mode
//   and the two sticks' presses.  Select and Start are so the fifth and
//   fourth from the last on pads with those three (Xbox pads, DualShock 4,
//   DualSense, Switch Pro), and the last two on smaller pads (most plain
//   USB pads).  The d-pad is hat 0, or, on pads without one, the first two
//   axes, which are the left stick on the others.
#include "pad.h"
#include "snarvel.h"

// SDL 2's game-controller layout, as sdl12-compat numbers it.
static const int CONTROLLER_BUTTONS = 21;   // at least this many, and no hat
static const int CONTROLLER_BACK = 4;
static const int CONTROLLER_START = 6;
static const int CONTROLLER_DPAD_UP = 11;
static const int CONTROLLER_DPAD_DOWN = 12;
static const int CONTROLLER_DPAD_LEFT = 13;
static const int CONTROLLER_DPAD_RIGHT = 14;

// Buttons a Linux pad numbers after Start: Mode and the sticks' presses.
static const int AFTER_START = 3;
// The smallest Linux pad with them: four face buttons, two shoulders,
// Select, Start and those three.
static const int FULL_PAD_BUTTONS = 11;

static const int AXIS_X = 0;                // left stick, or a plain pad's d-pad
static const int AXIS_Y = 1;
static const int DEAD_ZONE = 10000;         // of 32767 from the middle

// The handheld's buttons the pad can hold, in the order a press of several
// at once is told.
static const int BUTTONS[6] = { BTN_UP, BTN_LEFT, BTN_DOWN, BTN_RIGHT, BTN_START, BTN_SELECT };

// The buttons held when the input layer last looked, a bit each.
static int held_at_last_look;

static int controller_layout(void)
{
    return SDL_JoystickNumHats(joystick) == 0 && SDL_JoystickNumButtons(joystick) >= CONTROLLER_BUTTONS;
}

// The pad's own number for Start or Select, or -1.
static int menu_button(int button)
{
    if (controller_layout()) {
        return button == BTN_START ? CONTROLLER_START : CONTROLLER_BACK;
    }
    int buttons = SDL_JoystickNumButtons(joystick);
    int start = buttons >= FULL_PAD_BUTTONS ? buttons - 1 - AFTER_START : buttons - 1;
    int number = button == BTN_START ? start : start - 1;
    return number >= 0 ? number : -1;
}

static int stick_pushed(int axis, int sign)
{
    return SDL_JoystickNumAxes(joystick) > axis && sign * SDL_JoystickGetAxis(joystick, axis) > DEAD_ZONE;
}

static int direction_held(int button)
{
    int axis = button == BTN_UP || button == BTN_DOWN ? AXIS_Y : AXIS_X;
    int sign = button == BTN_UP || button == BTN_LEFT ? -1 : 1;
    if (stick_pushed(axis, sign)) {
        return 1;
    }
    if (controller_layout()) {
        int dpad = button == BTN_UP ? CONTROLLER_DPAD_UP
            : button == BTN_DOWN ? CONTROLLER_DPAD_DOWN
            : button == BTN_LEFT ? CONTROLLER_DPAD_LEFT : CONTROLLER_DPAD_RIGHT;
        return SDL_JoystickGetButton(joystick, dpad);
    }
    if (SDL_JoystickNumHats(joystick) < 1) {
        return 0;
    }
    Uint8 hat = SDL_JoystickGetHat(joystick, 0);
    Uint8 way = button == BTN_UP ? SDL_HAT_UP
        : button == BTN_DOWN ? SDL_HAT_DOWN
        : button == BTN_LEFT ? SDL_HAT_LEFT : SDL_HAT_RIGHT;
    return (hat & way) != 0;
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
    case BTN_RIGHT:
        return direction_held(button);
    case BTN_START:
    case BTN_SELECT: {
        int number = menu_button(button);
        return number >= 0 && SDL_JoystickGetButton(joystick, number);
    }
    }
    return 0;
}

// The buttons held now that were not at the last look.
static int newly_held(void)
{
    int held = 0;
    for (int i = 0; i < 6; i++) {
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
    for (int i = 0; i < 6; i++) {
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
