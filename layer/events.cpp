// SDL 1.2's event queue and key state, and joystick 0 as the platform
// reports its pad.  The queue holds what SDL 1.2's holds and drops what comes
// when it is full; a key counts as held from the moment its key-down is
// queued, as in SDL 1.2, not from when the game takes the event, and, unlike
// SDL 1.2, until the game has taken it: a tap shorter than the game's look
// at its queue is still a press.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "layer.h"

// SDL 1.2's queue holds this many events.
static const int QUEUE_SIZE = 128;
// Keys are numbered below this on every platform.
static const int KEY_COUNT = 2048;

static SDL_Event queue[QUEUE_SIZE];
static int queue_head;
static int queue_length;
static Uint8 key_state[KEY_COUNT];
// Key-ups queued to let go of their key only when the game takes them.
static Uint8 released_in_turn[KEY_COUNT];
// Key-downs in the queue, a key.
static Uint8 downs_queued[KEY_COUNT];

// The pad as the platform last reported it, and as joystick 0 answers.
static struct {
    int buttons;                // how many it has; 0 with no pad
    int axes;
    Uint32 reported;            // a bit a button
    Uint32 held;                // reported, and what waits for its button-up to be taken
    Uint32 up_in_turn;          // let go of when the game takes the button-up
    Uint8 downs_queued[PAD_MAX_BUTTONS];
    Sint16 axis[PAD_MAX_AXES];
} pad;

// Whether the event went in: a full queue drops it.
static int push(const SDL_Event *event)
{
    if (queue_length == QUEUE_SIZE) {
        return 0;
    }
    queue[(queue_head + queue_length) % QUEUE_SIZE] = *event;
    queue_length++;
    return 1;
}

static int known_key(SDLKey key)
{
    return (int)key >= 0 && (int)key < KEY_COUNT;
}

static void key_event(SDL_Event *event, int down, SDLKey key)
{
    memset(event, 0, sizeof *event);
    event->type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event->key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event->key.keysym.sym = key;
}

void layer_key(int down, SDLKey key)
{
    // Down and up in one look of the platform's (a tap, on Wayland's
    // batched input more often than not): were the key let go of now, the
    // game, which decides from what is held, would take the key-down as
    // nothing.
    if (!down && known_key(key) && downs_queued[key] > 0) {
        layer_key_up_in_turn(key);
        return;
    }
    if (known_key(key)) {
        key_state[key] = down ? 1 : 0;
        released_in_turn[key] = 0;
    }
    SDL_Event event;
    key_event(&event, down, key);
    if (push(&event) && down && known_key(key)) {
        downs_queued[key]++;
    }
}

void layer_key_up_in_turn(SDLKey key)
{
    SDL_Event event;
    key_event(&event, 0, key);
    if (!known_key(key)) {
        push(&event);
    } else if (push(&event)) {
        released_in_turn[key] = 1;
    } else {
        key_state[key] = 0;
    }
}

void layer_quit(void)
{
    SDL_Event event;
    memset(&event, 0, sizeof event);
    event.type = SDL_QUIT;
    push(&event);
}

// The game has taken a pad button's event from the queue.
static void button_taken(int down, int button)
{
    if (button >= PAD_MAX_BUTTONS) {
        return;
    }
    Uint32 bit = 1u << button;
    if (down && pad.downs_queued[button] > 0) {
        pad.downs_queued[button]--;
    }
    if (!down && (pad.up_in_turn & bit) && pad.downs_queued[button] == 0) {
        pad.up_in_turn &= ~bit;
        pad.held &= ~bit;
    }
}

// The game has taken a key's event from the queue.
static void taken(int down, SDLKey key)
{
    if (down && downs_queued[key] > 0) {
        downs_queued[key]--;
    }
    // Another press of the key still queued keeps it held for that one.
    if (!down && released_in_turn[key] && downs_queued[key] == 0) {
        released_in_turn[key] = 0;
        key_state[key] = 0;
    }
}

extern "C" int SDL_PollEvent(SDL_Event *event)
{
    platform_pump();
    if (queue_length == 0) {
        return 0;
    }
    if (event) {
        *event = queue[queue_head];
        queue_head = (queue_head + 1) % QUEUE_SIZE;
        queue_length--;
        if ((event->type == SDL_KEYDOWN || event->type == SDL_KEYUP) && known_key(event->key.keysym.sym)) {
            taken(event->type == SDL_KEYDOWN, event->key.keysym.sym);
        }
        if (event->type == SDL_JOYBUTTONDOWN || event->type == SDL_JOYBUTTONUP) {
            button_taken(event->type == SDL_JOYBUTTONDOWN, event->jbutton.button);
        }
    }
    return 1;
}

extern "C" Uint8 *SDL_GetKeyState(int *numkeys)
{
    if (numkeys) {
        *numkeys = KEY_COUNT;
    }
    return key_state;
}

// ---- The pad, as the platform reports it.

void layer_pad_plug(int buttons, int axes)
{
    if (buttons == 0 && axes == 0) {
        memset(&pad, 0, sizeof pad);
    }
    pad.buttons = buttons < 0 ? 0 : buttons > PAD_MAX_BUTTONS ? PAD_MAX_BUTTONS : buttons;
    pad.axes = axes < 0 ? 0 : axes > PAD_MAX_AXES ? PAD_MAX_AXES : axes;
}

// A button is held from its report, as a key is, until the game has taken
// its button-down: a press shorter than the game's look is still a press.
void layer_pad_button(int button, int down)
{
    if (button < 0 || button >= PAD_MAX_BUTTONS || (int)(pad.reported >> button & 1) == (down != 0)) {
        return;
    }
    Uint32 bit = 1u << button;
    pad.reported ^= bit;
    SDL_Event event;
    memset(&event, 0, sizeof event);
    event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.button = (Uint8)button;
    event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    int queued = push(&event);
    if (down) {
        pad.held |= bit;
        pad.up_in_turn &= ~bit;
        pad.downs_queued[button] = (Uint8)(pad.downs_queued[button] + queued);
    } else if (queued && pad.downs_queued[button] > 0) {
        pad.up_in_turn |= bit;
    } else {
        pad.held &= ~bit;
    }
}

// Read at every poll, and nearly always as it was: that costs one compare.
void layer_pad_buttons(Uint32 held)
{
    for (int button = 0; held != pad.reported; button++) {
        layer_pad_button(button, held >> button & 1);
    }
}

void layer_pad_axis(int axis, int value)
{
    if (axis < 0 || axis >= PAD_MAX_AXES || pad.axis[axis] == value) {
        return;
    }
    pad.axis[axis] = (Sint16)value;
    SDL_Event event;
    memset(&event, 0, sizeof event);
    event.type = SDL_JOYAXISMOTION;
    event.jaxis.axis = (Uint8)axis;
    event.jaxis.value = (Sint16)value;
    push(&event);
}

// ---- Joystick 0, which is there from the start: a pad may be plugged in,
// or shown to the page, only later.

extern "C" SDL_Joystick *SDL_JoystickOpen(int index)
{
    return index == 0 ? (SDL_Joystick *)&pad : NULL;
}

extern "C" int SDL_JoystickNumButtons(SDL_Joystick *joystick)
{
    return joystick ? pad.buttons : 0;
}

extern "C" int SDL_JoystickNumAxes(SDL_Joystick *joystick)
{
    return joystick ? pad.axes : 0;
}

extern "C" int SDL_JoystickNumHats(SDL_Joystick *)
{
    return 0;
}

extern "C" Uint8 SDL_JoystickGetButton(SDL_Joystick *joystick, int button)
{
    return joystick && button >= 0 && button < pad.buttons && (pad.held >> button & 1);
}

extern "C" Sint16 SDL_JoystickGetAxis(SDL_Joystick *joystick, int axis)
{
    return joystick && axis >= 0 && axis < pad.axes ? pad.axis[axis] : 0;
}

extern "C" Uint8 SDL_JoystickGetHat(SDL_Joystick *, int)
{
    return SDL_HAT_CENTERED;
}

// ---- Errors.

static char error[256];

extern "C" void SDL_SetError(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    vsnprintf(error, sizeof error, fmt, args);
    va_end(args);
}

extern "C" error_text SDL_GetError(void)
{
    return error;
}
