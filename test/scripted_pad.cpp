// Preloaded into the real game (and the bare program of bench/) as a
// player on a gamepad, where SDL's headless driver has none.  The desktop
// game reads a pad numbered in SDL 2's game-controller layout (no hat, 21
// buttons; the d-pad on 11 to 14, Back 4, Start 6), so this pad is one.
//
// The game sleeps WAIT_MS (50 ms) between polls only in the pause and in
// the waits after play: a new run of such sleeps is a new stage, and is
// told on stderr ("scripted pad: stage N").  SCRIPTED_PAD chooses the play:
//
//   play    steers a long, safe zig-zag, so that play goes on for minutes
//   pause   pauses at the 100th frame
//   waits   lets the head crash and waits in the game-over wait; SIGUSR1
//           presses Start there, which leads to the final wait
//   end     lets the head crash and presses Start in the game-over wait and
//           in the final wait: the game hands over
//
// Each press is told on stderr.  With PAD_TRACE=FILE set, the times at
// which one-pixel updates return (ns, CLOCK_MONOTONIC) go to FILE at exit,
// and each frame deadline slept to (SDL ms) to FILE.deadlines.
#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static const int MAX_STAMPS = 1 << 20;
static long long *stamps;
static int stamp_count;
static Uint32 *deadlines;
static int deadline_count;
static long polls;
static const int BUTTONS = 21;
static int held[BUTTONS];
static char pad_storage;       // any handle serves: every question about it is answered here

// SDL 2's game-controller layout.
static const int BACK = 4, START = 6, DPAD_DOWN = 12, DPAD_LEFT = 13, DPAD_RIGHT = 14;
static volatile sig_atomic_t start_pending;
static int stages;
static int last_was_wait;

static long long now_ns(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

static int mode_is(const char *name)
{
    const char *mode = getenv("SCRIPTED_PAD");
    return mode != NULL && strcmp(mode, name) == 0;
}

static void write_trace(void)
{
    const char *path = getenv("PAD_TRACE");
    FILE *f = path ? fopen(path, "w") : NULL;
    if (f == NULL) {
        return;
    }
    for (int i = 0; i < stamp_count; i++) {
        fprintf(f, "%lld\n", stamps[i]);
    }
    fclose(f);
    char name[4096];
    snprintf(name, sizeof name, "%s.deadlines", path);
    f = fopen(name, "w");
    if (f == NULL) {
        return;
    }
    for (int i = 0; i < deadline_count; i++) {
        fprintf(f, "%u\n", (unsigned)deadlines[i]);
    }
    fclose(f);
}

static void press_start(int)
{
    start_pending = 1;
}

__attribute__((constructor)) static void set_up(void)
{
    if (mode_is("waits")) {
        signal(SIGUSR1, press_start);
    }
    if (getenv("PAD_TRACE") != NULL) {
        stamps = (long long *)malloc(sizeof *stamps * MAX_STAMPS);
        deadlines = (Uint32 *)malloc(sizeof *deadlines * MAX_STAMPS);
        atexit(write_trace);
    }
}

extern "C" void SDL_UpdateRect(SDL_Surface *s, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    static void (*real)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32) =
        (void (*)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32))dlsym(RTLD_NEXT, "SDL_UpdateRect");
    real(s, x, y, w, h);
    if (stamps != NULL && w == 1 && h == 1 && stamp_count < MAX_STAMPS) {
        stamps[stamp_count++] = now_ns();
    }
}

extern "C" void SDL_Delay(Uint32 ms)
{
    static void (*real)(Uint32) = (void (*)(Uint32))dlsym(RTLD_NEXT, "SDL_Delay");
    // A frame's sleep runs to the frame deadline: note where that is.
    if (deadlines != NULL && ms > 0 && ms < 50 && deadline_count < MAX_STAMPS) {
        deadlines[deadline_count++] = SDL_GetTicks() + ms;
    }
    if (ms == 50 && !last_was_wait) {
        stages++;
        fprintf(stderr, "scripted pad: stage %d\n", stages);
        if (mode_is("end")) {
            start_pending = 1;
        }
    }
    last_was_wait = ms == 50;
    real(ms);
}

// A button-down with exactly these buttons held (b < 0: a alone).
static int press(SDL_Event *event, int a, int b)
{
    last_was_wait = 0;      // what follows is another stage
    memset(held, 0, sizeof held);
    held[a] = 1;
    if (b >= 0) {
        held[b] = 1;
    }
    memset(event, 0, sizeof *event);
    event->jbutton.type = SDL_JOYBUTTONDOWN;
    event->jbutton.button = (Uint8)a;
    event->jbutton.state = SDL_PRESSED;
    return 1;
}

extern "C" int SDL_PollEvent(SDL_Event *event)
{
    static int (*real)(SDL_Event *) = (int (*)(SDL_Event *))dlsym(RTLD_NEXT, "SDL_PollEvent");
    if (event == NULL) {
        return real(event);
    }
    polls++;
    if (start_pending) {
        start_pending = 0;
        fprintf(stderr, "scripted pad: Start pressed in the %s\n",
                stages == 1 ? "game-over wait" : "final wait");
        return press(event, START, -1);
    }
    if (mode_is("pause") && polls == 100) {
        return press(event, BACK, -1);
    }
    if (mode_is("play") && polls > 0) {
        // Right along 300 columns, down 3 rows, left 300, down 3, and again:
        // rows 3 apart never meet for minutes.  Down and Right together turn
        // any heading right.
        long f = polls % 606;
        if (polls == 1) {
            return press(event, DPAD_DOWN, DPAD_RIGHT);
        } else if (f == 300 || f == 603) {
            return press(event, DPAD_DOWN, -1);
        } else if (f == 303) {
            return press(event, DPAD_LEFT, -1);
        } else if (f == 0) {
            return press(event, DPAD_RIGHT, -1);
        }
    }
    return real(event);
}

extern "C" SDL_Joystick *SDL_JoystickOpen(int)
{
    return (SDL_Joystick *)&pad_storage;
}

extern "C" int SDL_JoystickNumButtons(SDL_Joystick *)
{
    return BUTTONS;
}

extern "C" int SDL_JoystickNumHats(SDL_Joystick *)
{
    return 0;
}

extern "C" int SDL_JoystickNumAxes(SDL_Joystick *)
{
    return 0;
}

// The game asks only at a button-down: what the last press held.
extern "C" Uint8 SDL_JoystickGetButton(SDL_Joystick *, int button)
{
    return button >= 0 && button < BUTTONS ? (Uint8)held[button] : 0;
}
