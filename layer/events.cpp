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
// What holds a key or a pad's button down for the game: held from the
// moment it goes down, and, let go of while a press of it is still in the
// queue, until the game has taken that press and then the release.
struct hold {
    Uint8 downs_queued;         // its presses in the queue
    Uint8 up_in_turn;           // its release is queued, and lets go of it when taken
};

static Uint8 key_state[KEY_COUNT];
static struct hold key_holds[KEY_COUNT];

// The pad as the platform last reported it, and as joystick 0 answers.
static struct {
    int buttons;                // how many it has; 0 with no pad
    int axes;
    Uint32 reported;            // a bit a button
    Uint8 held[PAD_MAX_BUTTONS];
    struct hold holds[PAD_MAX_BUTTONS];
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

// It went down, its event `queued` or dropped by a full queue.
static void hold_down(Uint8 *held, struct hold *h, int queued)
{
    *held = 1;
    h->up_in_turn = 0;
    h->downs_queued = (Uint8)(h->downs_queued + queued);
}

// It went up.  Down and up in one look of the platform's (a tap, on
// Wayland's batched input more often than not): were it let go of now, the
// game, which decides from what is held, would take the press as nothing.
// So where a press of it is still queued, or where the platform asks
// (`in_turn`), it is let go of when the game takes the release; at once
// where the release was dropped.
static void hold_up(Uint8 *held, struct hold *h, int queued, int in_turn)
{
    if (queued && (in_turn || h->downs_queued > 0)) {
        h->up_in_turn = 1;
    } else {
        h->up_in_turn = 0;
        *held = 0;
    }
}

// The game has taken its event from the queue.  Another press still
// queued keeps it held for that one.
static void hold_taken(Uint8 *held, struct hold *h, int down)
{
    if (down && h->downs_queued > 0) {
        h->downs_queued--;
    }
    if (!down && h->up_in_turn && h->downs_queued == 0) {
        h->up_in_turn = 0;
        *held = 0;
    }
}

static void key_event(SDL_Event *event, int down, SDLKey key)
{
    memset(event, 0, sizeof *event);
    event->type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event->key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event->key.keysym.sym = key;
}

// A key went down or up, or up to be let go of in turn.
static void key_reported(int down, SDLKey key, int in_turn)
{
    SDL_Event event;
    key_event(&event, down, key);
    int queued = push(&event);
    if (!known_key(key)) {
        return;
    }
    if (down) {
        hold_down(&key_state[key], &key_holds[key], queued);
    } else {
        hold_up(&key_state[key], &key_holds[key], queued, in_turn);
    }
}

void layer_key(int down, SDLKey key)
{
    key_reported(down, key, 0);
}

void layer_key_up_in_turn(SDLKey key)
{
    key_reported(0, key, 1);
}

void layer_quit(void)
{
    SDL_Event event;
    memset(&event, 0, sizeof event);
    event.type = SDL_QUIT;
    push(&event);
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
            SDLKey key = event->key.keysym.sym;
            hold_taken(&key_state[key], &key_holds[key], event->type == SDL_KEYDOWN);
        }
        if ((event->type == SDL_JOYBUTTONDOWN || event->type == SDL_JOYBUTTONUP)
            && event->jbutton.button < PAD_MAX_BUTTONS) {
            int button = event->jbutton.button;
            hold_taken(&pad.held[button], &pad.holds[button], event->type == SDL_JOYBUTTONDOWN);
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

// A button is held as a key is: a press shorter than the game's look is
// still a press.
void layer_pad_button(int button, int down)
{
    if (button < 0 || button >= PAD_MAX_BUTTONS || (int)(pad.reported >> button & 1) == (down != 0)) {
        return;
    }
    pad.reported ^= 1u << button;
    SDL_Event event;
    memset(&event, 0, sizeof event);
    event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.button = (Uint8)button;
    event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    int queued = push(&event);
    if (down) {
        hold_down(&pad.held[button], &pad.holds[button], queued);
    } else {
        hold_up(&pad.held[button], &pad.holds[button], queued, 0);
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
    return joystick && button >= 0 && button < pad.buttons && pad.held[button];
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
