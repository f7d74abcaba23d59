// Preloaded into the real game and the bare program for the timed runs.
// It records when each one-pixel update reaches the screen, tells when the
// game first sleeps WAIT_MS (it is then paused or in a wait after play),
// and plays the pad:
//
//   BENCH_PAD=play    steers a long, safe zig-zag, so that play goes on
//   BENCH_PAD=pause   pauses at the 100th frame
//   BENCH_PAD=waits   lets the head crash, then presses Start in the
//                     game-over wait, which leads to the final wait
//   BENCH_TRACE=FILE  receives the update times (ns, CLOCK_MONOTONIC) at exit,
//                     and FILE.deadlines each deadline slept to (SDL ms)
//   BENCH_PHASES=FILE receives "<ns> sleeping" at each of the first two
//                     runs of WAIT_MS sleeps
#include <SDL.h>
#include <dlfcn.h>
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
static int held[20];
static int inject_start;
static int sleeping_runs;
static int last_was_wait;

static long long now_ns(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

static const char *mode(void)
{
    const char *m = getenv("BENCH_PAD");
    return m ? m : "none";
}

static void dump(void)
{
    const char *path = getenv("BENCH_TRACE");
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

__attribute__((constructor)) static void set_up(void)
{
    stamps = (long long *)malloc(sizeof *stamps * MAX_STAMPS);
    deadlines = (Uint32 *)malloc(sizeof *deadlines * MAX_STAMPS);
    atexit(dump);
}

extern "C" void SDL_UpdateRect(SDL_Surface *s, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    static void (*real)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32) =
        (void (*)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32))dlsym(RTLD_NEXT, "SDL_UpdateRect");
    real(s, x, y, w, h);
    if (w == 1 && h == 1 && stamp_count < MAX_STAMPS) {
        stamps[stamp_count++] = now_ns();
    }
}

extern "C" void SDL_Delay(Uint32 ms)
{
    static void (*real)(Uint32) = (void (*)(Uint32))dlsym(RTLD_NEXT, "SDL_Delay");
    // A frame's sleep runs to the frame deadline: note where that is.
    if (ms > 0 && ms < 50 && deadline_count < MAX_STAMPS) {
        deadlines[deadline_count++] = SDL_GetTicks() + ms;
    }
    if (ms == 50 && !last_was_wait) {
        sleeping_runs++;
        const char *path = getenv("BENCH_PHASES");
        FILE *f = path && sleeping_runs <= 2 ? fopen(path, "a") : NULL;
        if (f) {
            fprintf(f, "%lld sleeping\n", now_ns());
            fclose(f);
        }
        if (sleeping_runs == 1 && strcmp(mode(), "waits") == 0) {
            inject_start = 1;
        }
    }
    last_was_wait = ms == 50;
    real(ms);
}

// A button-down with exactly these buttons held.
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
    if (inject_start) {
        inject_start = 0;
        return press(event, 8, -1);
    }
    if (strcmp(mode(), "pause") == 0 && polls == 100) {
        return press(event, 9, -1);
    }
    if (strcmp(mode(), "play") == 0) {
        // Right along 300 columns, down 3 rows, left 300, down 3, and again:
        // rows 3 apart never meet for minutes.  Down and Right together turn
        // any heading right.
        long f = polls % 606;
        if (polls == 1) {
            return press(event, 4, 6);
        } else if (polls > 1 && f == 300) {
            return press(event, 4, -1);
        } else if (polls > 1 && f == 303) {
            return press(event, 2, -1);
        } else if (polls > 1 && f == 603) {
            return press(event, 4, -1);
        } else if (polls > 1 && f == 0) {
            return press(event, 6, -1);
        }
    }
    return real(event);
}

extern "C" Uint8 SDL_JoystickGetButton(SDL_Joystick *, int button)
{
    return button >= 0 && button < 20 ? (Uint8)held[button] : 0;
}
