// The real game in a real window on a virtual X server, played as a person
// would: real key presses through XTest, real screenshots through
// XGetImage, and a window close as a window manager sends it.
//
// The first game is pinned: libfaketime sets the clock the game seeds its
// random numbers with, to a second whose game suits these scenarios (the
// head starts heading right, well away from the target's rows).
// gtest first: X11 defines None, Bool and Status as macros.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const int W = 320, H = 240;
const uint32_t WHITE = 0xffffff, BLACK = 0x000000;
const int LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3;
const int STEP[4][2] = { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } };
const char *const MARKER[5] = { "#####", ".###.", "..#..", ".###.", "#####" };

using steady = std::chrono::steady_clock;

void sleep_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

double seconds_since(steady::time_point t)
{
    return std::chrono::duration<double>(steady::now() - t).count();
}

// Polls cond every 20 ms for up to `seconds`.
bool wait_until(const std::function<bool()> &cond, double seconds)
{
    steady::time_point start = steady::now();
    while (!cond()) {
        if (seconds_since(start) > seconds) {
            return false;
        }
        sleep_ms(20);
    }
    return true;
}

// ---- The first game a seed gives, as the game draws it from rand().

struct first_game {
    int head_x, head_y, direction, target_x, target_y;
};

first_game game_from(time_t seed)
{
    srand((unsigned)seed);
    first_game g;
    g.head_x = rand() % W;
    g.head_y = rand() % H;
    g.direction = rand() % 4;
    g.target_x = rand() % (W - 8) + 3;
    g.target_y = rand() % (H - 8) + 3;
    return g;
}

// Room to steer: heading right from the left part of the screen, with the
// target's rows far from where the scenarios draw.
bool suits_the_scenarios(const first_game &g)
{
    return g.direction == RIGHT && g.head_x >= 30 && g.head_x <= 90 && g.head_y >= 70
        && g.head_y <= 130 && (g.target_y < g.head_y - 50 || g.target_y > g.head_y + 90);
}

// A second whose game suits, and so does the next one's, in case the game
// reads the clock after the second has turned.
time_t choose_seed()
{
    time_t t = 1767225600;  // 2026-01-01 00:00:00 UTC
    while (!(suits_the_scenarios(game_from(t)) && suits_the_scenarios(game_from(t + 1)))) {
        t++;
    }
    return t;
}

// ---- Screenshots.

struct point {
    int x, y;
    bool operator==(const point &o) const { return x == o.x && y == o.y; }
    bool operator<(const point &o) const { return y != o.y ? y < o.y : x < o.x; }
};

point step(point p, int direction)
{
    return { (p.x + STEP[direction][0] + W) % W, (p.y + STEP[direction][1] + H) % H };
}

struct shot {
    std::vector<uint32_t> px = std::vector<uint32_t>(W * H);
    uint32_t at(int x, int y) const { return px[y * W + x]; }
    uint32_t at(point p) const { return at(p.x, p.y); }
    int count(uint32_t colour) const
    {
        int n = 0;
        for (uint32_t p : px) {
            n += p == colour;
        }
        return n;
    }
    bool operator==(const shot &o) const { return px == o.px; }
};

bool marker_at(const shot &s, int cx, int cy)
{
    for (int row = 0; row < 5; row++) {
        for (int col = 0; col < 5; col++) {
            uint32_t want = MARKER[row][col] == '#' ? WHITE : BLACK;
            if (s.at(cx - 2 + col, cy - 2 + row) != want) {
                return false;
            }
        }
    }
    return true;
}

bool in_box(point p, const first_game &g)
{
    return abs(p.x - g.target_x) <= 2 && abs(p.y - g.target_y) <= 2;
}

// The trail from the head's first step, followed pixel by pixel to its end.
std::vector<point> trail(const shot &s, const first_game &g)
{
    std::vector<point> path;
    point start = { g.head_x, g.head_y };
    point p = step(start, g.direction);
    int heading = g.direction;
    std::set<point> seen = { start };
    while (s.at(p) == WHITE && !in_box(p, g) && !seen.count(p)) {
        path.push_back(p);
        seen.insert(p);
        // Straight on first, so that a trail running beside itself is not
        // taken for a turn.
        int turn = heading < 2 ? UP : LEFT;     // the first of the two perpendiculars
        const int order[3] = { heading, turn, turn + 1 };
        bool moved = false;
        for (int d : order) {
            point next = step(p, d);
            if (s.at(next) == WHITE && !in_box(next, g) && !seen.count(next)) {
                p = next;
                heading = d;
                moved = true;
                break;
            }
        }
        if (!moved) {
            break;
        }
    }
    return path;
}

int last_heading(const std::vector<point> &path)
{
    size_t n = path.size();
    for (int d = 0; d < 4; d++) {
        if (n >= 2 && step(path[n - 2], d) == path[n - 1]) {
            return d;
        }
    }
    return -1;
}

// ---- The digit sheet, as the score screen must show it.

// The ten cells of an uncompressed 24-bit BMP, as 0xRRGGBB.
std::vector<uint32_t> read_sheet(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24; };
    uint32_t offset = u32(10), width = u32(18);
    int32_t height = (int32_t)u32(22);
    size_t stride = (width * 3 + 3) & ~3u;
    std::vector<uint32_t> cells(80 * 12);
    for (int y = 0; y < 12; y++) {
        size_t row = offset + stride * (height > 0 ? height - 1 - y : y);
        for (int x = 0; x < 80; x++) {
            const unsigned char *p = &b[row + 3 * x];
            cells[y * 80 + x] = p[2] << 16 | p[1] << 8 | p[0];
        }
    }
    return cells;
}

// The number on a score screen drawn from `sheet`, or -1 when the screen is
// not exactly a white score screen.
long long read_score(const shot &s, const std::vector<uint32_t> &sheet)
{
    for (int len = 1; len <= 10; len++) {
        int x0 = 160 - 4 * len;
        long long value = 0;
        bool ok = true;
        for (int i = 0; i < len && ok; i++) {
            int digit = -1;
            for (int d = 0; d < 10 && digit < 0; d++) {
                bool same = true;
                for (int y = 0; y < 12 && same; y++) {
                    for (int x = 0; x < 8 && same; x++) {
                        same = s.at(x0 + 8 * i + x, 114 + y) == sheet[y * 80 + 8 * d + x];
                    }
                }
                if (same) {
                    digit = d;
                }
            }
            ok = digit >= 0;
            value = value * 10 + digit;
        }
        for (int y = 0; y < H && ok; y++) {
            for (int x = 0; x < W && ok; x++) {
                bool in_line = x >= x0 && x < x0 + 8 * len && y >= 114 && y < 126;
                ok = in_line || s.at(x, y) == WHITE;
            }
        }
        if (ok) {
            return value;
        }
    }
    return -1;
}

// ---- The X server, one for the whole test process.

Display *display;

class XServer : public testing::Environment {
public:
    void SetUp() override
    {
        int fds[2];
        ASSERT_EQ(0, pipe(fds));
        server = fork();
        if (server == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "320x240x24",
                   "-nolisten", "tcp", "-noreset", (char *)NULL);
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        std::string name = ":" + number;
        setenv("DISPLAY", name.c_str(), 1);
        display = XOpenDisplay(name.c_str());
        ASSERT_TRUE(display != NULL);
        int event, error, major, minor;
        ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor));
    }
    void TearDown() override
    {
        if (display) {
            XCloseDisplay(display);
        }
        kill(server, SIGTERM);
        waitpid(server, NULL, 0);
    }

private:
    pid_t server = -1;
};

testing::Environment *const x_server = testing::AddGlobalTestEnvironment(new XServer);

shot grab()
{
    shot s;
    XImage *img = XGetImage(display, DefaultRootWindow(display), 0, 0, W, H, AllPlanes, ZPixmap);
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            s.px[y * W + x] = XGetPixel(img, x, y) & 0xffffff;
        }
    }
    XDestroyImage(img);
    return s;
}

// ---- Keys.
//
// Classic SDL's X11 code takes a release followed within a couple of server
// milliseconds by a press of the same key for auto-repeat, and drops both;
// sdl12-compat, having missed a release, drops the next press as a repeat.
// So every key event is synced, which makes the server stamp it before the
// harness goes on, and a key is pressed again only after a clear gap since
// its release.  No sequence of holds can then look like a repeat.

const int REPRESS_GAP_MS = 60;
std::map<KeyCode, steady::time_point> released_at;

void key_down(KeySym key)
{
    KeyCode code = XKeysymToKeycode(display, key);
    auto last = released_at.find(code);
    if (last != released_at.end()) {
        std::this_thread::sleep_until(last->second + std::chrono::milliseconds(REPRESS_GAP_MS));
    }
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XSync(display, False);
}

void key_up(KeySym key)
{
    KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    released_at[code] = steady::now();
}

// Holds a key until the game shows that it saw it, for `seconds` at most.
// The game decides by what is held when it handles the press, so the key
// stays down until the reaction is on the screen or in the process.
bool hold_until(KeySym key, const std::function<bool()> &seen, double seconds = 10)
{
    key_down(key);
    bool ok = wait_until(seen, seconds);
    key_up(key);
    return ok;
}

// Holds a key for a time, where nothing the game shows would tell that it
// saw the key (a press it must ignore).  The pause takes one event per 50 ms,
// so this outlasts a few of them.
void hold(KeySym key, int ms = 200)
{
    key_down(key);
    sleep_ms(ms);
    key_up(key);
}

Window find_window(Window w, const char *title)
{
    char *name = NULL;
    if (XFetchName(display, w, &name) && name) {
        bool match = strcmp(name, title) == 0;
        XFree(name);
        if (match) {
            return w;
        }
    }
    Window root, parent, *children = NULL;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(display, w, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; i++) {
            found = find_window(children[i], title);
        }
        XFree(children);
    }
    return found;
}

// What a window manager sends when the player closes the window.
void close_window()
{
    Window w = find_window(DefaultRootWindow(display), "Snarvel");
    ASSERT_NE(0u, w) << "no window called Snarvel";
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = XInternAtom(display, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, w, False, NoEventMask, &e);
    XFlush(display);
}

// Keeps a screenshot as a PPM in $SNARVEL_SCREENSHOTS, for the README.
void keep(const shot &s, const char *name)
{
    const char *dir = getenv("SNARVEL_SCREENSHOTS");
    if (dir == NULL) {
        return;
    }
    std::ofstream out(std::string(dir) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << W << " " << H << "\n255\n";
    for (uint32_t p : s.px) {
        out.put((char)(p >> 16)).put((char)(p >> 8)).put((char)p);
    }
}

// ---- One run of the game.

class XPlayTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display != NULL);
        char name[] = "/tmp/snarvel-play-XXXXXX";
        dir = mkdtemp(name);
        record = dir + "/handover";
        seed = choose_seed();
    }

    void TearDown() override
    {
        if (running()) {
            kill(pid, SIGKILL);
            waitpid(pid, NULL, 0);
        }
        std::string command = "rm -rf '" + dir + "'";
        if (system(command.c_str()) != 0) {
            ADD_FAILURE() << "could not remove " << dir;
        }
    }

    // Starts the game in a folder of its own, with or without a digit sheet.
    void launch(bool with_sheet = true)
    {
        if (with_sheet) {
            std::ifstream in(SHIPPED_DIGITS, std::ios::binary);
            std::ofstream out(dir + "/digits.bmp", std::ios::binary);
            out << in.rdbuf();
        }
        char when[64];
        time_t t = seed;
        strftime(when, sizeof when, "@%Y-%m-%d %H:%M:%S", gmtime(&t));
        pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) {
                _exit(127);
            }
            // The running form, so that the game's clock keeps going.
            setenv("LD_PRELOAD", FAKETIME_LIB, 1);
            setenv("FAKETIME", when, 1);
            setenv("DONT_FAKE_MONOTONIC", "1", 1);
            setenv("TZ", "UTC", 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("SNARVEL_HANDOVER_RECORD", record.c_str(), 1);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            execl(E2E_GAME, E2E_GAME, (char *)NULL);
            _exit(127);
        }
        ASSERT_GT(pid, 0);
    }

    bool running()
    {
        if (pid <= 0 || ended) {
            return false;
        }
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            return false;
        }
        return true;
    }

    bool ends_within(double seconds)
    {
        return wait_until([this] { return !running(); }, seconds);
    }

    // Waits for the first trail pixel beside the start, and works out from
    // the marker which of the two seconds the game was seeded with.
    void wait_for_play()
    {
        first_game candidates[2] = { game_from(seed), game_from(seed + 1) };
        bool found = wait_until([&] {
            shot s = grab();
            for (const first_game &c : candidates) {
                if (marker_at(s, c.target_x, c.target_y) && s.at(step({ c.head_x, c.head_y }, c.direction)) == WHITE) {
                    g = c;
                    return true;
                }
            }
            return false;
        }, 20);
        ASSERT_TRUE(found) << "the game did not start playing";
    }

    std::vector<point> trail_now() { return trail(grab(), g); }

    // Waits until the trail is at least n pixels long.
    void wait_for_trail(size_t n)
    {
        ASSERT_TRUE(wait_until([&] { return trail_now().size() >= n; }, 10)) << "the trail stopped short of " << n;
    }

    bool heading(int direction) { return last_heading(trail_now()) == direction; }

    // Holds a direction key until the trail turns that way.
    void turn(KeySym key, int direction)
    {
        ASSERT_TRUE(hold_until(key, [&] { return heading(direction); }))
            << "the head did not turn to " << direction;
    }

    // Turns down, left, then up into the first stretch of trail.
    void crash()
    {
        ASSERT_NO_FATAL_FAILURE(wait_for_trail(80));
        ASSERT_NO_FATAL_FAILURE(turn(XK_Down, DOWN));
        ASSERT_NO_FATAL_FAILURE(turn(XK_Left, LEFT));
        ASSERT_TRUE(hold_until(XK_Up, [&] { return stays_still(); })) << "the head did not crash";
    }

    // Whether the screen stays the same for half a second: the game has
    // stopped drawing, in the pause or a wait.
    bool stays_still()
    {
        shot first = grab();
        for (int i = 0; i < 5; i++) {
            sleep_ms(100);
            if (!(grab() == first)) {
                return false;
            }
        }
        return true;
    }

    // The screen once it no longer changes.
    shot still_screen()
    {
        EXPECT_TRUE(wait_until([&] { return stays_still(); }, 10)) << "the screen kept changing";
        return grab();
    }

    // Holds Select until the game shows it paused.
    shot pause()
    {
        EXPECT_TRUE(hold_until(XK_space, [&] { return stays_still(); })) << "Space did not pause";
        return grab();
    }

    // How the launcher was started, one "key value" a line.
    std::vector<std::string> hand_over_record()
    {
        std::ifstream in(record);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Holds a key until the game has ended, then checks how it handed over.
    void expect_handed_over_on(KeySym key)
    {
        hold_until(key, [&] { return !running(); });
        expect_handed_over();
    }

    void expect_handed_over()
    {
        ASSERT_TRUE(ends_within(10)) << "the game did not end";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::vector<std::string> want = {
            "pid " + std::to_string(pid),
            std::string("cwd ") + E2E_LAUNCHER_HOME,
            "argc 1",
            std::string("argv ") + E2E_LAUNCHER,
        };
        EXPECT_EQ(want, hand_over_record());
    }

    // Holds Return (Start) until the score screen shows, and reads it; -1,
    // and a failure, when none comes.
    long long score_after_start()
    {
        static const std::vector<uint32_t> sheet = read_sheet(SHIPPED_DIGITS);
        long long score = -1;
        EXPECT_TRUE(hold_until(XK_Return, [&] { return (score = read_score(grab(), sheet)) >= 0; }))
            << "no score screen";
        return score;
    }

    std::string dir, record;
    time_t seed = 0;
    pid_t pid = -1;
    int status = 0;
    bool ended = false;
    first_game g{};
};

TEST_F(XPlayTest, StartsOnABlackFieldAndMovesTwoStepsPerFrameInterval)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(wait_for_play());
    shot s = grab();
    steady::time_point t1 = steady::now();
    std::vector<point> path = trail(s, g);

    EXPECT_TRUE(marker_at(s, g.target_x, g.target_y));
    EXPECT_EQ(BLACK, s.at(g.head_x, g.head_y)) << "the start pixel is painted";
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(17 + (int)path.size(), s.count(WHITE)) << "white pixels off the trail";
    EXPECT_EQ(W * H - 17 - (int)path.size(), s.count(BLACK));
    for (size_t i = 0; i < path.size(); i++) {
        ASSERT_EQ((g.head_x + 1 + (int)i) % W, path[i].x);
        ASSERT_EQ(g.head_y, path[i].y);
    }

    sleep_ms(2000);
    size_t grown = trail_now().size() - path.size();
    double rate = grown / seconds_since(t1);
    // Two steps per 30 ms is 66.7 a second; one step would be 33.3.
    RecordProperty("steps_per_second", std::to_string(rate));
    EXPECT_GT(rate, 52) << grown << " steps";
    EXPECT_LT(rate, 72) << grown << " steps";
}

TEST_F(XPlayTest, SteersPausesResumesAndShowsTheFramesPlayedAsTheScore)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(wait_for_play());
    ASSERT_NO_FATAL_FAILURE(wait_for_trail(10));

    ASSERT_NO_FATAL_FAILURE(turn(XK_Down, DOWN));
    size_t before_up = trail_now().size();
    hold(XK_Up);
    ASSERT_NO_FATAL_FAILURE(wait_for_trail(before_up + 20));
    EXPECT_TRUE(heading(DOWN)) << "Up turned the head straight back";

    ASSERT_NO_FATAL_FAILURE(turn(XK_Left, LEFT));

    shot paused = pause();
    sleep_ms(500);
    EXPECT_TRUE(grab() == paused) << "the field changed during the pause";

    size_t length = trail(paused, g).size();
    EXPECT_TRUE(hold_until(XK_space, [&] { return trail_now().size() > length; })) << "play did not resume";
    EXPECT_TRUE(heading(LEFT));

    // Pause again to stop the count, and end the game from the pause.
    shot field = pause();
    keep(field, "play");
    size_t frames = trail(field, g).size();
    EXPECT_EQ(17 + (int)frames, field.count(WHITE));

    long long score = score_after_start();
    EXPECT_EQ((long long)frames, score) << "the score is not the frames played";
    keep(grab(), "score");

    expect_handed_over_on(XK_Return);
}

TEST_F(XPlayTest, StartDuringPlayShowsTheScoreAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(wait_for_play());
    ASSERT_NO_FATAL_FAILURE(wait_for_trail(20));
    long long before = (long long)trail_now().size();
    long long score = score_after_start();
    // The head runs on until the game reads the key: a few frames at most.
    EXPECT_GE(score, before);
    EXPECT_LE(score, before + 100);
    sleep_ms(300);
    EXPECT_TRUE(running()) << "the score screen did not wait";
    expect_handed_over_on(XK_Return);
}

TEST_F(XPlayTest, ACrashKeepsTheFieldUntilStartThenShowsTheScore)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(wait_for_play());
    ASSERT_NO_FATAL_FAILURE(crash());
    shot field = still_screen();
    EXPECT_TRUE(running());
    EXPECT_GT(field.count(BLACK), W * H / 2) << "the field was not kept";
    // Every frame painted one pixel; the crash painted none.
    int frames = field.count(WHITE) - 17;

    long long score = score_after_start();
    EXPECT_EQ(frames, score);
    sleep_ms(300);
    EXPECT_TRUE(running()) << "the score screen did not wait";

    expect_handed_over_on(XK_Return);
}

TEST_F(XPlayTest, ClosingTheWindowAfterACrashSkipsTheScoreButStillWaits)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(wait_for_play());
    ASSERT_NO_FATAL_FAILURE(crash());
    shot field = still_screen();

    close_window();
    sleep_ms(500);
    EXPECT_TRUE(running()) << "the first close ended the game";
    EXPECT_TRUE(grab() == field) << "the screen changed after the first close";

    close_window();
    expect_handed_over();
}

TEST_F(XPlayTest, EscapeHandsOverAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(wait_for_play());
    expect_handed_over_on(XK_Escape);
}

TEST_F(XPlayTest, EscapeAfterACrashHandsOverAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(wait_for_play());
    ASSERT_NO_FATAL_FAILURE(crash());
    still_screen();
    expect_handed_over_on(XK_Escape);
}

TEST_F(XPlayTest, ClosingTheWindowDuringPlayHandsOverAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(wait_for_play());
    close_window();
    expect_handed_over();
}

TEST_F(XPlayTest, WithoutADigitSheetTheScoreIsStillReadable)
{
    launch(false);
    ASSERT_NO_FATAL_FAILURE(wait_for_play());
    size_t frames = trail(pause(), g).size();
    long long score = score_after_start();
    EXPECT_EQ((long long)frames, score);
}

}
