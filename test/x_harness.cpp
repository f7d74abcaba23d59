#include "x_harness.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

static const int STEP[4][2] = { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } };
static const char *const MARKER[5] = { "#####", ".###.", "..#..", ".###.", "#####" };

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

reference_pace::reference_pace()
    : thread([this] {
          // In whole milliseconds, as SDL's clock counts.
          steady::time_point epoch = steady::now();
          auto ticks = [epoch] {
              return std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - epoch).count();
          };
          long long next = 0;
          while (!done) {
              long long now = ticks(), wait = 0;
              if (next > now) {
                  wait = next - now;
              } else {
                  next = now + 30;
              }
              std::this_thread::sleep_for(std::chrono::milliseconds(wait));
              count++;
          }
      })
{
}

reference_pace::~reference_pace()
{
    done = true;
    thread.join();
}

// ---- The first game a seed gives, as the game draws it from rand().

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

namespace {

// Room to steer: heading right from the left part of the screen, with the
// target's rows far from where the scenarios draw.
bool suits_the_scenarios(const first_game &g)
{
    return g.direction == RIGHT && g.head_x >= 30 && g.head_x <= 90 && g.head_y >= 70
        && g.head_y <= 130 && (g.target_y < g.head_y - 50 || g.target_y > g.head_y + 90);
}

}

time_t choose_seed()
{
    time_t t = 1767225600;  // 2026-01-01 00:00:00 UTC
    while (!suits_the_scenarios(game_from(t))) {
        t++;
    }
    return t;
}

// ---- The field.

point step(point p, int direction)
{
    return { (p.x + STEP[direction][0] + W) % W, (p.y + STEP[direction][1] + H) % H };
}

int shot::count(uint32_t colour) const
{
    int n = 0;
    for (uint32_t p : px) {
        n += p == colour;
    }
    return n;
}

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

static bool in_box(point p, const first_game &g)
{
    return abs(p.x - g.target_x) <= 2 && abs(p.y - g.target_y) <= 2;
}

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

std::string describe(const std::vector<point> &path, const first_game &g)
{
    static const char *const NAMES[4] = { "left", "right", "up", "down" };
    std::ostringstream out;
    out << "from (" << g.head_x << ", " << g.head_y << "), target at (" << g.target_x << ", " << g.target_y
        << "):";
    point at = { g.head_x, g.head_y };
    int run = 0, heading = -1;
    for (const point &p : path) {
        int d = 0;
        while (d < 4 && !(step(at, d) == p)) {
            d++;
        }
        if (d != heading && run > 0) {
            out << " " << (heading < 4 ? NAMES[heading] : "jump") << " " << run;
            run = 0;
        }
        heading = d;
        run++;
        at = p;
    }
    if (run > 0) {
        out << " " << (heading < 4 ? NAMES[heading] : "jump") << " " << run;
    }
    out << " to (" << at.x << ", " << at.y << ")";
    return out.str();
}

// ---- The digit sheet, as the score screen must show it.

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

// ---- The X server.

Display *display;

// The tests ask about windows that may be gone by then; Xlib's own handler
// would end the test program.
static int note_x_error(Display *, XErrorEvent *)
{
    return 0;
}
static pid_t x_server_pid = -1;
static pid_t window_manager_pid = -1;

void start_x_server(int w, int h)
{
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
    x_server_pid = fork();
    if (x_server_pid == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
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
    XSetErrorHandler(note_x_error);
    int event, error, major, minor;
    ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor));
}

void stop_x_server()
{
    stop_window_manager();
    if (display) {
        XCloseDisplay(display);
        display = NULL;
    }
    if (x_server_pid > 0) {
        kill(x_server_pid, SIGTERM);
        waitpid(x_server_pid, NULL, 0);
        x_server_pid = -1;
    }
}

// Whether the window manager has taken charge of a window of the test's
// own: framed it (its parent is no longer the root window) within a second
// of mapping it.  openbox names itself on the root window before it has
// finished starting, and a window mapped in that moment is never framed
// or shown: classic SDL 1.2 then waits for it for ever.  So readiness is
// proven by a window framed, a fresh one for each try.
static bool window_manager_frames_a_window()
{
    Window root = DefaultRootWindow(display);
    Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XMapWindow(display, probe);
    XFlush(display);
    bool framed = wait_until([&] {
        Window root_of, parent, *children = NULL;
        unsigned int count = 0;
        bool ok = XQueryTree(display, probe, &root_of, &parent, &children, &count) && parent != root;
        if (children) {
            XFree(children);
        }
        return ok;
    }, 1);
    XDestroyWindow(display, probe);
    XSync(display, False);
    return framed;
}

void start_window_manager()
{
    window_manager_pid = fork();
    if (window_manager_pid == 0) {
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execlp("openbox", "openbox", "--sm-disable", (char *)NULL);
        _exit(127);
    }
    ASSERT_TRUE(wait_until(window_manager_frames_a_window, 10)) << "openbox did not start";
}

void stop_window_manager()
{
    if (window_manager_pid > 0) {
        kill(window_manager_pid, SIGTERM);
        waitpid(window_manager_pid, NULL, 0);
        window_manager_pid = -1;
    }
}

std::vector<uint32_t> grab_rect(int x, int y, int width, int height)
{
    XImage *img = XGetImage(display, DefaultRootWindow(display), x, y, (unsigned)width, (unsigned)height,
                            AllPlanes, ZPixmap);
    std::vector<uint32_t> px((size_t)width * height);
    // Xvfb's 24-bit screens come as 32-bit words in this machine's order:
    // read straight, as XGetPixel on a large screen is slow enough to let
    // the game run far ahead of a busy machine's test.
    bool words = img->bits_per_pixel == 32 && img->byte_order == LSBFirst;
    for (int r = 0; r < height; r++) {
        const uint32_t *row = (const uint32_t *)(img->data + (size_t)r * img->bytes_per_line);
        for (int c = 0; c < width; c++) {
            px[(size_t)r * width + c] = (words ? row[c] : XGetPixel(img, c, r)) & 0xffffff;
        }
    }
    XDestroyImage(img);
    return px;
}

std::vector<uint32_t> grab_screen(int &width, int &height)
{
    XWindowAttributes a;
    XGetWindowAttributes(display, DefaultRootWindow(display), &a);
    width = a.width;
    height = a.height;
    return grab_rect(0, 0, width, height);
}

shot grab()
{
    shot s;
    s.px = grab_rect(0, 0, W, H);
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

static const int REPRESS_GAP_MS = 60;
static std::map<KeyCode, steady::time_point> released_at;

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

// The game decides by what is held when it handles the press, so a key
// stays down until the reaction is on the screen or in the process.
bool hold_until(KeySym key, const std::function<bool()> &seen, double seconds)
{
    key_down(key);
    bool ok = wait_until(seen, seconds);
    key_up(key);
    return ok;
}

// The pause takes one event per 50 ms, so a hold outlasts a few of them.
void hold(KeySym key, int ms)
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

void XGameTest::SetUp()
{
    ASSERT_TRUE(display != NULL);
    char name[] = "/tmp/snarvel-play-XXXXXX";
    dir = mkdtemp(name);
    seed = choose_seed();
}

void XGameTest::TearDown()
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

void XGameTest::launch(const char *program, bool with_sheet, const std::map<std::string, std::string> &env)
{
    if (with_sheet) {
        std::ifstream in(SHIPPED_DIGITS, std::ios::binary);
        std::ofstream out(dir + "/digits.bmp", std::ios::binary);
        out << in.rdbuf();
    }
    std::string when = std::to_string((long long)seed);
    pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) {
            _exit(127);
        }
        setenv("LD_PRELOAD", PINNED_TIME_LIB, 1);
        setenv("PINNED_TIME", when.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (auto &e : env) {
            setenv(e.first.c_str(), e.second.c_str(), 1);
        }
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        execl(program, program, (char *)NULL);
        _exit(127);
    }
    ASSERT_GT(pid, 0);
}

bool XGameTest::running()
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

bool XGameTest::ends_within(double seconds)
{
    return wait_until([this] { return !running(); }, seconds);
}

void XGameTest::wait_for_play()
{
    g = game_from(seed);
    bool found = wait_until([&] {
        shot s = field();
        return marker_at(s, g.target_x, g.target_y) && s.at(step({ g.head_x, g.head_y }, g.direction)) == WHITE;
    }, 20);
    ASSERT_TRUE(found) << "the game did not start playing";
}

void XGameTest::wait_for_trail(size_t n)
{
    ASSERT_TRUE(wait_until([&] { return trail_now().size() >= n; }, 10)) << "the trail stopped short of " << n;
}

void XGameTest::turn(KeySym key, int direction)
{
    ASSERT_TRUE(hold_until(key, [&] { return heading(direction); }))
        << "the head did not turn to " << direction;
}

void XGameTest::crash()
{
    ASSERT_NO_FATAL_FAILURE(wait_for_trail(80));
    ASSERT_NO_FATAL_FAILURE(turn(XK_Down, DOWN));
    ASSERT_NO_FATAL_FAILURE(turn(XK_Left, LEFT));
    ASSERT_TRUE(hold_until(XK_Up, [&] { return stays_still(); })) << "the head did not crash";
}

bool XGameTest::stays_still()
{
    shot first = field();
    for (int i = 0; i < 5; i++) {
        sleep_ms(100);
        if (!(field() == first)) {
            return false;
        }
    }
    return true;
}

shot XGameTest::still_screen()
{
    EXPECT_TRUE(wait_until([&] { return stays_still(); }, 10)) << "the screen kept changing";
    return field();
}

shot XGameTest::pause()
{
    EXPECT_TRUE(hold_until(XK_space, [&] { return stays_still(); })) << "Space did not pause";
    return field();
}

long long XGameTest::score_after_start()
{
    static const std::vector<uint32_t> sheet = read_sheet(SHIPPED_DIGITS);
    long long score = -1;
    EXPECT_TRUE(hold_until(XK_Return, [&] { return (score = read_score(field(), sheet)) >= 0; }))
        << "no score screen";
    return score;
}
