/*
 * Each __wrap_ function here takes the game's calls to the function it is named after, and __real_
 * reaches the library's own version, by the linker's wrap option. The wrappers share the state in
 * namespace fake: a test sets the answers there, runs the game code, then reads back what was
 * recorded. These globals outlive a test, so reset() has to run before each one. The push
 * functions feed the real SDL queue, which the game then polls through the counting wrapper.
 */
#include "fakes.h"

#include "stage.h"

#include <stdarg.h>
#include <string.h>
#include <time.h>

#include <stdexcept>

namespace fake {

Uint32 now;
std::vector<Uint32> delays;
std::function<void()> on_delay;
bool joystick_present;
std::set<int> held;
Uint8 hat;
Sint16 axes[8];
int buttons, hats, axis_count;
Uint8 keys[SDLK_LAST];
std::vector<SDL_Rect> updates;
int locks, unlocks;
bool hardware_screen_locks;
int video_depth;
int video_asked_depth;
Uint32 video_asked_flags;
bool display_format_fails;
bool video_mode_fails;
time_t clock_seconds;
int sdl_quits;
std::vector<std::string> chdirs;
std::vector<std::vector<std::string> > execs;
bool launcher_missing;
std::vector<int> stages;
int polls;

void reset()
{
    now = 1000;
    delays.clear();
    // A script left from an earlier test may refer to that test's locals, which are gone by now.
    on_delay = nullptr;
    joystick_present = true;
    held.clear();
    hat = SDL_HAT_CENTERED;
    memset(axes, 0, sizeof axes);
    // The handheld's pad: 19 buttons, no hat or axis.
    buttons = 19;
    hats = 0;
    axis_count = 0;
    memset(keys, 0, sizeof keys);
    updates.clear();
    locks = unlocks = 0;
    hardware_screen_locks = false;
    video_depth = 0;
    // Minus one means no mode has been asked for; zero would not do, as SDL takes a depth of 0 as
    // a request for the current one.
    video_asked_depth = -1;
    video_asked_flags = 0;
    display_format_fails = false;
    video_mode_fails = false;
    clock_seconds = 1767225600;  // 2026-01-01
    sdl_quits = 0;
    chdirs.clear();
    execs.clear();
    launcher_missing = false;
    stages.clear();
    polls = 0;
}

}

// Any non-null handle serves: the game only passes it back to SDL, and
// SDL_JoystickGetButton is faked as well.
static char joystick_storage;

extern "C" {

Uint32 __wrap_SDL_GetTicks(void)
{
    return fake::now;
}

// The sleep is recorded and the clock moved before the script runs, so the script sees the time
// after the sleep: with now at 1000, a delay of 50 shows it 1050. Events it pushes are in the
// queue when the game next polls.
void __wrap_SDL_Delay(Uint32 ms)
{
    fake::delays.push_back(ms);
    fake::now += ms;
    if (fake::on_delay) {
        fake::on_delay();
    }
}

int __real_SDL_PollEvent(SDL_Event *event);

// No test needs this many polls: a game that keeps polling without ever
// sleeping would otherwise hang the test instead of failing it.
int __wrap_SDL_PollEvent(SDL_Event *event)
{
    // The count runs on over the whole test: poll 100000 still passes and the next one throws. The
    // type differs from handed_over, so this cannot be taken for a normal end.
    if (++fake::polls > 100000) {
        throw std::runtime_error("the game kept polling without sleeping");
    }
    return __real_SDL_PollEvent(event);
}

SDL_Joystick *__wrap_SDL_JoystickOpen(int index)
{
    return fake::joystick_present && index == 0 ? (SDL_Joystick *)&joystick_storage : NULL;
}

Uint8 __real_SDL_JoystickGetButton(SDL_Joystick *joystick, int button);

Uint8 __wrap_SDL_JoystickGetButton(SDL_Joystick *joystick, int button)
{
    if (joystick == NULL) {
        return __real_SDL_JoystickGetButton(joystick, button);
    }
    return fake::held.count(button) ? 1 : 0;
}

Uint8 __wrap_SDL_JoystickGetHat(SDL_Joystick *joystick, int hat)
{
    return joystick != NULL && hat < fake::hats ? fake::hat : 0;
}

Sint16 __wrap_SDL_JoystickGetAxis(SDL_Joystick *joystick, int axis)
{
    // The test against 8 keeps the read inside the array even when a test claims more axes.
    return joystick != NULL && axis < fake::axis_count && axis < 8 ? fake::axes[axis] : 0;
}

int __wrap_SDL_JoystickNumButtons(SDL_Joystick *joystick)
{
    return joystick != NULL ? fake::buttons : -1;
}

int __wrap_SDL_JoystickNumHats(SDL_Joystick *joystick)
{
    return joystick != NULL ? fake::hats : -1;
}

int __wrap_SDL_JoystickNumAxes(SDL_Joystick *joystick)
{
    return joystick != NULL ? fake::axis_count : -1;
}

Uint8 *__wrap_SDL_GetKeyState(int *numkeys)
{
    if (numkeys) {
        *numkeys = SDLK_LAST;
    }
    // The same array is given each time, so a key set later shows through a pointer the caller has
    // kept.
    return fake::keys;
}

void __real_SDL_UpdateRect(SDL_Surface *surface, Sint32 x, Sint32 y, Uint32 w, Uint32 h);

void __wrap_SDL_UpdateRect(SDL_Surface *surface, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    SDL_Rect r;
    r.x = (Sint16)x;
    r.y = (Sint16)y;
    r.w = (Uint16)w;
    r.h = (Uint16)h;
    fake::updates.push_back(r);
    __real_SDL_UpdateRect(surface, x, y, w, h);
}

int __real_SDL_LockSurface(SDL_Surface *surface);
void __real_SDL_UnlockSurface(SDL_Surface *surface);

int __wrap_SDL_LockSurface(SDL_Surface *surface)
{
    fake::locks++;
    // Lock and unlock must see the same flag: changing it in between would leave SDL's own lock
    // count unbalanced.
    return fake::hardware_screen_locks ? 0 : __real_SDL_LockSurface(surface);
}

void __wrap_SDL_UnlockSurface(SDL_Surface *surface)
{
    fake::unlocks++;
    if (!fake::hardware_screen_locks) {
        __real_SDL_UnlockSurface(surface);
    }
}

SDL_Surface *__real_SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags);

SDL_Surface *__wrap_SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags)
{
    // Noted before the failure branch, so the request can be checked even when no mode is given.
    fake::video_asked_depth = bpp;
    fake::video_asked_flags = flags;
    if (fake::video_mode_fails) {
        SDL_SetError("no such mode");
        return NULL;
    }
    return __real_SDL_SetVideoMode(width, height, fake::video_depth ? fake::video_depth : bpp, flags);
}

SDL_Surface *__real_SDL_DisplayFormat(SDL_Surface *surface);

SDL_Surface *__wrap_SDL_DisplayFormat(SDL_Surface *surface)
{
    if (fake::display_format_fails) {
        SDL_SetError("out of video memory");
        return NULL;
    }
    return __real_SDL_DisplayFormat(surface);
}

// Recorded only, so that a test can look at the screen after the game has
// handed over; the fixture shuts SDL down itself.
void __wrap_SDL_Quit(void)
{
    fake::sdl_quits++;
}

time_t __wrap_time(time_t *t)
{
    if (t) {
        *t = fake::clock_seconds;
    }
    return fake::clock_seconds;
}

int __wrap_chdir(const char *path)
{
    // The working directory stays as it was; only the request is kept.
    fake::chdirs.push_back(path);
    return 0;
}

int __wrap_execl(const char *path, const char *arg, ...)
{
    std::vector<std::string> call(1, path);
    va_list args;
    va_start(args, arg);
    // The list ends at the first NULL, so arguments "a", "b", NULL are stored as the path, "a" and
    // "b".
    for (const char *a = arg; a != NULL; a = va_arg(args, const char *)) {
        call.push_back(a);
    }
    va_end(args);
    fake::execs.push_back(call);
    if (fake::launcher_missing) {
        return -1;
    }
    // A successful execl never returns, so the throw keeps the caller from running on past it.
    throw handed_over();
}

}

void push_event(Uint8 type)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = type;
    SDL_PushEvent(&e);
}

// This leaves fake::held alone; a test whose game code asks for the button's state must set that
// too.
void push_button_down(int button)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.jbutton.type = SDL_JOYBUTTONDOWN;
    e.jbutton.which = 0;
    e.jbutton.button = (Uint8)button;
    e.jbutton.state = SDL_PRESSED;
    SDL_PushEvent(&e);
}

// The position can be read back only if fake::hats is at least 1; after reset() it is 0, and the
// event would arrive with the hat still reading 0.
void push_hat(Uint8 position)
{
    fake::hat = position;
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.jhat.type = SDL_JOYHATMOTION;
    e.jhat.value = position;
    SDL_PushEvent(&e);
}

// The axis must be 0 to 7, and fake::axis_count above it for the value to be read back.
void push_axis(int axis, Sint16 value)
{
    fake::axes[axis] = value;
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.jaxis.type = SDL_JOYAXISMOTION;
    e.jaxis.axis = (Uint8)axis;
    e.jaxis.value = value;
    SDL_PushEvent(&e);
}

void push_key(Uint8 type, SDLKey key)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

// Linked in place of the game's own listener (stage_none.cpp).
void tell_stage(enum stage stage)
{
    fake::stages.push_back(stage);
}
