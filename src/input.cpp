// The desktop keyboard standing in for the handheld's pad (keys.h), and
// the pad itself (pad.h).  These are the only places that know about keys
// and pads; the handheld has no keys, so there everything passes straight
// through to joystick 0.
#include "input.h"
#include "keys.h"
#include "pad.h"
#include "snarvel.h"

// SDL 1.2's event queue holds this many events.
static const int QUEUE_SIZE = 128;

// The button a key stands for, or -1.
static int key_button(SDLKey key)
{
    for (int i = 0; i < KEY_BUTTON_COUNT; i++) {
        if (KEY_BUTTONS[i].key == key) {
            return KEY_BUTTONS[i].button;
        }
    }
    return -1;
}

// The buttons, a bit each, of the keys whose key-down the game has taken
// and whose key-up it has not.  SDL's own key state is the state after its
// last look at the keyboard: a tap that went down and up within one look
// (while the game sleeps in a wait, or on a busy machine) would find its
// key let go of already, and the press would do nothing.
static Uint32 pressed_keys;

static Uint32 bit(int button)
{
    return (Uint32)1 << button;
}

// Whether SDL holds a key for the button now.
static int sdl_key_held(int button)
{
    const Uint8 *keys = SDL_GetKeyState(NULL);
    for (int i = 0; i < KEY_BUTTON_COUNT; i++) {
        if (KEY_BUTTONS[i].button == button && keys[KEY_BUTTONS[i].key]) {
            return 1;
        }
    }
    return 0;
}

static int key_held(int button)
{
    return (pressed_keys & bit(button)) != 0 || sdl_key_held(button);
}

// Whether the queue has run dry since the input layer last looked at what
// the keys hold: every key-up before then has been taken, or was dropped
// by a full queue.
static int queue_ran_dry;

// A key SDL no longer holds, whose key-up was not taken before the queue
// ran dry, lost it: it is let go of, so that none stays held for ever.
// Looked at before the game decides on anything (as an event is taken, or
// as it asks what is held), and not at every empty poll, which the frame's
// own poll is nearly every time.
static void let_go_of_lost_keys(void) __attribute__((noinline));
static void let_go_of_lost_keys(void)
{
    queue_ran_dry = 0;
    for (int button = 0; pressed_keys >> button != 0; button++) {
        if (!sdl_key_held(button)) {
            pressed_keys &= ~bit(button);
        }
    }
}

void as_button_down(SDL_Event *event, int button)
{
    SDL_JoyButtonEvent press;
    press.type = SDL_JOYBUTTONDOWN;
    press.which = 0;
    press.button = (Uint8)button;
    press.state = SDL_PRESSED;
    event->jbutton = press;
}

// A key's event, taken from the queue in the order it came: a mapped key
// is held from its key-down to its key-up, and its key-down is a
// button-down.
static void take_key(SDL_Event *event) __attribute__((noinline));
static void take_key(SDL_Event *event)
{
    SDLKey key = event->key.keysym.sym;
    int button = key_button(key);
    if (event->type == SDL_KEYUP) {
        if (button >= 0) {
            pressed_keys &= ~bit(button);
        }
    } else if (key == SDLK_ESCAPE) {
        // The desktop's own way out of a full-screen window, which has no
        // close button: it leaves at once from anywhere, as a second quit
        // would, where a single quit after a crash still waits.
        quit_to_launcher();
    } else if (button >= 0) {
        pressed_keys |= bit(button);
        as_button_down(event, button);
    }
}

static int is_pad_event(const SDL_Event *event)
{
    return event->type >= SDL_JOYAXISMOTION && event->type <= SDL_JOYBUTTONUP;
}

// An event taken from the queue, for the game.  A stick reports every small
// movement: those that hold nothing new are polled past here, a queue's
// worth at most, so that they do not take the turns of the events that
// matter.  0 when the queue runs dry first.  Kept out of line: the frame's
// own poll, which finds no event nearly every time, then stays small
// enough to be inlined into the play loop.
static int take_event(SDL_Event *event) __attribute__((noinline));
static int take_event(SDL_Event *event)
{
    if (queue_ran_dry) {
        let_go_of_lost_keys();
    }
    for (int passed = 0;; passed++) {
        if (event->type == SDL_KEYDOWN || event->type == SDL_KEYUP) {
            take_key(event);
            return 1;
        }
        if (!is_pad_event(event) || pad_event(event) || passed == QUEUE_SIZE) {
            return 1;
        }
        if (!SDL_PollEvent(event)) {
            queue_ran_dry = 1;
            return pad_pressed(event);
        }
    }
}

int poll_input(SDL_Event *event)
{
    if (!SDL_PollEvent(event)) {
        queue_ran_dry = 1;
        return pad_pressed(event);
    }
    return take_event(event);
}

int button_held(int button)
{
    if (queue_ran_dry) {
        let_go_of_lost_keys();
    }
    return pad_held(button) || key_held(button);
}
