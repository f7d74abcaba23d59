// The game's SDL 1.2 calls made out of their order, or with nothing to
// work on, and what each answers, a line a call.  Run on classic SDL 1.2
// and on the game's own SDL 1.2 (test/call_order.sh), the two must print
// the same: a program written for SDL 1.2 may lean on these answers, and
// none may crash.
#include <SDL.h>
#include <stdio.h>
#include <time.h>

#include <functional>
#include <iterator>
#include <string>

namespace {

std::string number(long n)
{
    return std::to_string(n);
}

// How long `what` takes, on the machine's own clock: SDL's may not run yet.
double seconds_of(const std::function<void()> &what)
{
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    what();
    clock_gettime(CLOCK_MONOTONIC, &end);
    return (double)(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
}

std::string null_or_not(const void *p)
{
    return p ? "a pointer" : "NULL";
}

SDL_Surface *screen;
SDL_Rect rect = { 0, 0, 8, 8 };

struct call {
    const char *what;
    std::function<std::string()> answer;
};

const call CALLS[] = {
    // Before SDL_Init.
    { "SDL_GetTicks before SDL_Init", [] { SDL_GetTicks(); return std::string("answers"); } },
    { "SDL_Delay(20) before SDL_Init", [] {
          double took = seconds_of([] { SDL_Delay(20); });
          return std::string(took < 0.020 ? "returns early" : took < 1 ? "waits its 20 ms" : "waits too long");
      } },
    { "SDL_ShowCursor(-1) before SDL_Init", [] { return number(SDL_ShowCursor(-1)); } },
    { "SDL_ShowCursor(0) before SDL_Init", [] { return number(SDL_ShowCursor(0)); } },
    { "SDL_ShowCursor(-1) then", [] { return number(SDL_ShowCursor(-1)); } },
    { "SDL_ShowCursor(1) then", [] { return number(SDL_ShowCursor(1)); } },
    { "SDL_GetVideoSurface before SDL_Init", [] { return null_or_not(SDL_GetVideoSurface()); } },
    { "SDL_UpdateRect(NULL, ...) before SDL_Init", [] {
          SDL_UpdateRect(NULL, 0, 0, 0, 0);
          return std::string("returns");
      } },
    { "SDL_PollEvent before SDL_Init", [] {
          SDL_Event e;
          return number(SDL_PollEvent(&e));
      } },
    { "SDL_JoystickGetButton(NULL, 0)", [] { return number(SDL_JoystickGetButton(NULL, 0)); } },
    { "SDL_WM_SetCaption before SDL_Init", [] {
          SDL_WM_SetCaption("call order", NULL);
          return std::string("returns");
      } },
    // Started, with no screen yet.
    { "SDL_Init", [] { return number(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK)); } },
    { "SDL_ShowCursor(-1) after SDL_Init", [] { return number(SDL_ShowCursor(-1)); } },
    { "SDL_ShowCursor(0)", [] { return number(SDL_ShowCursor(0)); } },
    { "SDL_ShowCursor(0) again", [] { return number(SDL_ShowCursor(0)); } },
    { "SDL_ShowCursor(-1)", [] { return number(SDL_ShowCursor(-1)); } },
    { "SDL_ShowCursor(1)", [] { return number(SDL_ShowCursor(1)); } },
    { "SDL_ShowCursor(-1) last", [] { return number(SDL_ShowCursor(-1)); } },
    { "SDL_UpdateRect(NULL, ...) with no screen", [] {
          SDL_UpdateRect(NULL, 0, 0, 0, 0);
          return std::string("returns");
      } },
    // A screen.
    { "SDL_SetVideoMode", [] {
          screen = SDL_SetVideoMode(320, 240, 32, SDL_ANYFORMAT);
          return null_or_not(screen);
      } },
    { "SDL_BlitSurface from NULL", [] {
          int r = SDL_BlitSurface(NULL, &rect, screen, &rect);
          return number(r) + ", " + SDL_GetError();
      } },
    { "SDL_BlitSurface to NULL", [] {
          int r = SDL_BlitSurface(screen, &rect, NULL, &rect);
          return number(r) + ", " + SDL_GetError();
      } },
    { "SDL_UpdateRect(NULL, ...) with a screen", [] {
          SDL_UpdateRect(NULL, 0, 0, 0, 0);
          return std::string("returns");
      } },
    // After SDL_Quit.
    { "SDL_Quit", [] {
          SDL_Quit();
          return std::string("returns");
      } },
    { "SDL_GetTicks after SDL_Quit", [] { SDL_GetTicks(); return std::string("answers"); } },
    { "SDL_Delay(2) after SDL_Quit", [] {
          SDL_Delay(2);
          return std::string("returns");
      } },
};

// A screen asked for before SDL_Init: SDL 1.2 starts its video itself.
const call SCREEN_FIRST[] = {
    { "SDL_SetVideoMode before SDL_Init", [] {
          screen = SDL_SetVideoMode(320, 240, 32, SDL_ANYFORMAT);
          return null_or_not(screen);
      } },
    { "SDL_GetVideoSurface then", [] { return std::string(SDL_GetVideoSurface() == screen ? "that screen" : "another"); } },
    { "SDL_Init after it", [] { return number(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK)); } },
    { "SDL_Quit", [] {
          SDL_Quit();
          return std::string("returns");
      } },
};

}  // namespace

// With "screen-first", the calls that ask for a screen before SDL_Init.
int main(int argc, char **argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    bool screen_first = argc > 1 && std::string(argv[1]) == "screen-first";
    const call *first = screen_first ? std::begin(SCREEN_FIRST) : std::begin(CALLS);
    const call *last = screen_first ? std::end(SCREEN_FIRST) : std::end(CALLS);
    for (const call *c = first; c != last; c++) {
        printf("%s: %s\n", c->what, c->answer().c_str());
    }
    return 0;
}
