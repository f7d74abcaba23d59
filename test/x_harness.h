// What the tests that play the real game under a virtual X server share:
// Xvfb and a window manager, screenshots, XTest keys, the pinned first game
// and how to read its field, and a fixture that starts the game and plays.
//
// The first game is pinned: a preloaded time() (pinned_time.cpp) answers the
// game's seed with a second whose game suits the scenarios (the head starts
// heading right, well away from the target's rows), however long the game
// takes to start.
#ifndef X_HARNESS_H
#define X_HARNESS_H

// gtest first: X11 defines None, Bool and Status as macros.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <sys/types.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

const int W = 320, H = 240;     // the game's field
const uint32_t WHITE = 0xffffff, BLACK = 0x000000;
const int LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3;

using steady = std::chrono::steady_clock;

void sleep_ms(int ms);
double seconds_since(steady::time_point t);
// Polls cond every 20 ms for up to `seconds`.
bool wait_until(const std::function<bool()> &cond, double seconds);

// What this machine makes of the game's pace at this moment, whatever else
// it is doing: a thread that steps as the game does, two steps to a frame
// deadline re-armed 30 ms on from when it is found reached, sleeping to it
// in whole milliseconds.  A game's steps over a stretch, beside these over
// the same stretch, tell its pace apart from the machine's.
class reference_pace {
public:
    reference_pace();
    ~reference_pace();
    long steps() const { return count; }

private:
    std::atomic<long> count{ 0 };
    std::atomic<bool> done{ false };
    std::thread thread;
};

// ---- The first game a seed gives, as the game draws it from rand().

struct first_game {
    int head_x, head_y, direction, target_x, target_y;
};

first_game game_from(time_t seed);
// A second whose game suits the scenarios, and so does the next one's, in
// case the game reads the clock after the second has turned.
time_t choose_seed();

// ---- The field as the game drew it: 320x240 pixels, 0xRRGGBB.

struct point {
    int x, y;
    bool operator==(const point &o) const { return x == o.x && y == o.y; }
    bool operator<(const point &o) const { return y != o.y ? y < o.y : x < o.x; }
};

point step(point p, int direction);

struct shot {
    std::vector<uint32_t> px = std::vector<uint32_t>(W * H);
    uint32_t at(int x, int y) const { return px[y * W + x]; }
    uint32_t at(point p) const { return at(p.x, p.y); }
    int count(uint32_t colour) const;
    bool operator==(const shot &o) const { return px == o.px; }
};

bool marker_at(const shot &s, int cx, int cy);
// The trail from the head's first step, followed pixel by pixel to its end.
std::vector<point> trail(const shot &s, const first_game &g);
int last_heading(const std::vector<point> &path);
// The path in runs ("right 40 down 12 …"), for a failure's message.
std::string describe(const std::vector<point> &path, const first_game &g);

// The ten cells of an uncompressed 24-bit BMP, as 0xRRGGBB.
std::vector<uint32_t> read_sheet(const char *path);
// The number on a score screen drawn from `sheet`, or -1 when the field is
// not exactly a white score screen.
long long read_score(const shot &s, const std::vector<uint32_t> &sheet);

// Keeps a field as a PPM in $SNARVEL_SCREENSHOTS, for the README.
void keep(const shot &s, const char *name);

// ---- The X server.

extern Display *display;    // the tests' own connection to it

// Starts Xvfb with a screen of w x h, sets DISPLAY and opens `display`.
void start_x_server(int w, int h);
void stop_x_server();
// Starts openbox on it, and waits until it manages windows.
void start_window_manager();
void stop_window_manager();

// A rectangle of the screen, 0xRRGGBB a pixel, rows top first, in one
// request: never half of one frame and half of the next.
std::vector<uint32_t> grab_rect(int x, int y, int width, int height);
// The whole screen.
std::vector<uint32_t> grab_screen(int &width, int &height);
// The screen's top-left 320x240 pixels.
shot grab();

// ---- Keys, through XTest.  A key is held until the game shows it saw it.

void key_down(KeySym key);
void key_up(KeySym key);
bool hold_until(KeySym key, const std::function<bool()> &seen, double seconds = 10);
// Holds a key for a time, where nothing on the screen would tell that the
// game saw it (a press it must ignore).
void hold(KeySym key, int ms = 200);

Window find_window(Window w, const char *title);
// What a window manager sends when the player closes the window.
void close_window();

// ---- One run of the game.

class XGameTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts `program` in the scratch folder, or in the folder its start
    // script chooses, with the first game pinned; `env` adds settings.
    void launch(const char *program, bool with_sheet = true,
                const std::map<std::string, std::string> &env = {});
    bool running();
    bool ends_within(double seconds);

    // The 320x240 field as the screen shows it now.
    virtual shot field() { return grab(); }

    // Waits for the pinned first game's marker and first trail pixel.
    void wait_for_play();
    std::vector<point> trail_now() { return trail(field(), g); }
    // Waits until the trail is at least n pixels long.
    void wait_for_trail(size_t n);
    bool heading(int direction) { return last_heading(trail_now()) == direction; }
    // Holds a direction key until the trail turns that way.
    void turn(KeySym key, int direction);
    // Turns down, left, then up into the first stretch of trail.
    void crash();
    // Whether the field stays the same for half a second: the game has
    // stopped drawing, in the pause or a wait.
    bool stays_still();
    shot still_screen();
    // Holds Select until the game shows it paused.
    shot pause();
    // Holds Return (Start) until the score screen shows, and reads it; -1,
    // and a failure, when none comes.
    long long score_after_start();

    std::string dir;
    time_t seed = 0;
    pid_t pid = -1;
    int status = 0;
    bool ended = false;
    first_game g{};
};

#endif
