// Link-time stand-ins for the clock, the pad, the keyboard state and the
// launcher, so that the real game code runs on real SDL surfaces and a real
// SDL event queue without sleeping or leaving the test process.
#ifndef FAKES_H
#define FAKES_H

#include <SDL.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

// Thrown by the stand-in execl: the game has handed over to its launcher.
struct handed_over {};

namespace fake {

extern Uint32 now;                      // what SDL_GetTicks answers
extern std::vector<Uint32> delays;      // every SDL_Delay, in order; each advances now
extern std::function<void()> on_delay;  // runs after each SDL_Delay, to script the player

extern bool joystick_present;           // SDL_JoystickOpen gives a handle, or NULL
extern std::set<int> held;              // joystick buttons held down
extern Uint8 hat;                       // hat 0's position (SDL_HAT_*)
extern Sint16 axes[8];                  // the axes' positions
extern int buttons, hats, axis_count;   // what the pad says it has
extern Uint8 keys[SDLK_LAST];           // what SDL_GetKeyState answers

extern std::vector<SDL_Rect> updates;   // every SDL_UpdateRect, as passed
extern int locks, unlocks;              // SDL_LockSurface / SDL_UnlockSurface calls
extern bool hardware_screen_locks;      // count locks without asking SDL (for surfaces flagged as hardware)

extern int video_depth;                 // replaces the depth asked of SDL_SetVideoMode when non-zero
extern int video_asked_depth;           // the depth the game asked SDL_SetVideoMode for
extern Uint32 video_asked_flags;        // the flags it asked for
extern bool display_format_fails;       // SDL_DisplayFormat returns NULL
extern bool video_mode_fails;           // SDL_SetVideoMode returns NULL
extern time_t clock_seconds;            // what time() answers
extern int sdl_quits;                   // SDL_Quit calls; SDL stays up for the test to look at

extern std::vector<std::string> chdirs;         // directories the game asked for
extern std::vector<std::vector<std::string> > execs;    // path, then each argument
extern bool launcher_missing;           // execl returns -1 instead of throwing handed_over
extern int polls;                       // SDL_PollEvent calls; too many fail the test
extern std::vector<int> stages;         // every stage the game told (src/stage.h), in order

void reset();

}

extern "C" int __real_chdir(const char *path);
extern "C" void __real_SDL_Quit(void);

// SDL events for the tests to push.
void push_event(Uint8 type);
void push_button_down(int button);
// A motion of the pad, after setting what SDL would then report.
void push_hat(Uint8 position);
void push_axis(int axis, Sint16 value);
void push_key(Uint8 type, SDLKey key);

#endif
