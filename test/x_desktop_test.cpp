// The game as a desktop player starts it: through the start script, on a
// virtual screen the size of real desktops, with a window manager (openbox)
// and without one.  Read from screenshots: where the field lies and at what
// scale, that every field pixel is a square of the same size holding only
// black or white (a whole-number scale, nearest-neighbour, no blur), that
// its dim edge is there, that a turn of the trail shows where it should,
// and that the score screen's digits decode to the score.  Watched through
// the X server: the one window the player sees is the game's, with the
// class the desktop entry names, and its title.
//
// The runtime is the start script's choice: the game's own SDL 1.2 over
// SDL 2, which scales the field by the largest whole number that fits,
// centred, with an edge; SNARVEL_SDL=classic, classic SDL 1.2, which shows
// it unscaled in the middle.
#include "x_harness.h"
#include "words.h"

#include <X11/Xutil.h>

#include <math.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// An X server numbers each client's windows from a base of its own: the
// bits above these (Xvfb's default, for up to 256 clients).
const unsigned long RESOURCE_MASK = 0x1fffff;

struct desktop {
    int width, height;
    bool window_manager;
};

void PrintTo(const desktop &d, std::ostream *out)
{
    *out << d.width << "x" << d.height << (d.window_manager ? " with openbox" : " without a window manager");
}

std::string name_of(const testing::TestParamInfo<desktop> &info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height)
        + (info.param.window_manager ? "WithOpenbox" : "WithoutWindowManager");
}

// The StartupWMClass the installed desktop entry names.
std::string startup_wm_class()
{
    std::ifstream in(DESKTOP_ENTRY);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("StartupWMClass=", 0) == 0) {
            return line.substr(strlen("StartupWMClass="));
        }
    }
    return "";
}

// The top-level windows clients made, as the X server told a connection of
// the test's own that watches the root window.
struct window_history {
    std::vector<Window> created;
    std::set<Window> override_redirect;
    std::map<Window, Window> frame_of;      // reparented by a window manager
    std::set<Window> mapped;
    // The _NET_WM_STATE requests sent to the root window, as a window
    // manager hears them.
    std::vector<XClientMessageEvent> state_requests;

    void take(Display *watch)
    {
        while (XPending(watch)) {
            XEvent e;
            XNextEvent(watch, &e);
            if (e.type == ClientMessage && e.xclient.message_type == XInternAtom(watch, "_NET_WM_STATE", False)) {
                state_requests.push_back(e.xclient);
            } else if (e.type == CreateNotify) {
                created.push_back(e.xcreatewindow.window);
                if (e.xcreatewindow.override_redirect) {
                    override_redirect.insert(e.xcreatewindow.window);
                }
            } else if (e.type == ReparentNotify) {
                frame_of[e.xreparent.window] = e.xreparent.parent;
            } else if (e.type == MapNotify) {
                mapped.insert(e.xmap.window);
            }
        }
    }

    bool shown(Window w) const
    {
        auto frame = frame_of.find(w);
        return mapped.count(w) || (frame != frame_of.end() && mapped.count(frame->second));
    }
};

class XDesktopTest : public XGameTest, public testing::WithParamInterface<desktop> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(start_x_server(GetParam().width, GetParam().height));
        if (GetParam().window_manager) {
            ASSERT_NO_FATAL_FAILURE(start_window_manager());
        }
        watch = XOpenDisplay(NULL);
        ASSERT_TRUE(watch != NULL);
        XSelectInput(watch, DefaultRootWindow(watch), SubstructureNotifyMask);
        XSync(watch, False);
        XGameTest::SetUp();
    }

    void TearDown() override
    {
        XGameTest::TearDown();
        if (watch) {
            XCloseDisplay(watch);
        }
        stop_x_server();
    }

    // Starts the start script, and works out from the SDL the game loaded
    // where the field should lie.
    void launch(const std::map<std::string, std::string> &env = {})
    {
        XGameTest::launch(START_SCRIPT, false, env);
        ASSERT_TRUE(wait_until([&] { return maps().find("libSDL-1.2.so") != std::string::npos; }, 10))
            << "the start script did not start the game";
        own = maps().find("/sdl2/libSDL-1.2.so.0") != std::string::npos;
        scale = own ? std::min(GetParam().width / W, GetParam().height / H) : 1;
        edge = !own ? 0 : scale < 6 ? 1 : scale / 4;
        left = (GetParam().width - W * scale) / 2;
        top = (GetParam().height - H * scale) / 2;
        RecordProperty("runtime", own ? "the game's own SDL 1.2 over SDL 2" : "classic SDL 1.2");
        RecordProperty("scale", std::to_string(scale));
        ASSERT_NO_FATAL_FAILURE(wait_for_play());
    }

    std::string maps()
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // The field's pixels, each read at the middle of its square: only the
    // field's part of the screen, so that the test keeps up with the game
    // on a large screen and a busy machine.
    shot field() override
    {
        int w = W * scale;
        std::vector<uint32_t> area = grab_rect(left, top, w, H * scale);
        shot s;
        for (int y = 0; y < H; y++) {
            for (int x = 0; x < W; x++) {
                s.px[y * W + x] = area[(size_t)(y * scale + scale / 2) * w + x * scale + scale / 2];
            }
        }
        return s;
    }

    // The whole screen shows `f`, each of its pixels a scale x scale square
    // at (left, top); round it, the dim edge; beyond that, black, but for
    // the own SDL's words below the edge: those of `words`, in light grey,
    // where there is room for them.
    void expect_screen_shows(const shot &f, const std::string &words = "")
    {
        int w, h;
        std::vector<uint32_t> screen = grab_screen(w, h);
        int right = left + W * scale, bottom = top + H * scale;
        int wrong = 0;
        long ink = 0;
        std::ostringstream first;
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                uint32_t p = screen[(size_t)y * w + x], want = BLACK;
                if (x >= left && x < right && y >= top && y < bottom) {
                    want = f.at((x - left) / scale, (y - top) / scale);
                } else if (x >= left - edge && x < right + edge && y >= top - edge && y < bottom + edge) {
                    want = EDGE;
                } else if (y >= bottom + edge && p == WORDS) {
                    ink++;
                    continue;
                }
                if (p != want && wrong++ == 0) {
                    first << "(" << x << ", " << y << ") is " << std::hex << p << ", not " << want;
                }
            }
        }
        EXPECT_EQ(0, wrong) << "screen pixels not the field at " << scale << "x from (" << left << ", "
                            << top << ") with a " << edge << " px edge; the first: " << first.str();
        // The words' own pixels, at one whole size, tell them from others.
        long glyphs = 0;
        for (char c : words) {
            for (int y = 0; y < WORDS_CELL_H; y++) {
                for (int x = 0; x < WORDS_CELL_W; x++) {
                    glyphs += words_pixel(c, x, y);
                }
            }
        }
        int room = h - (bottom + edge);
        bool fits = own && words_scale(words.c_str(), w, room, 1) > 0;
        int size = (int)lround(sqrt(glyphs ? (double)ink / glyphs : 0));
        EXPECT_TRUE(fits ? size >= 1 && ink == glyphs * size * size : ink == 0)
            << ink << " pixels of words below the field, where " << (fits ? "\"" + words + "\"" : "none")
            << " would be " << glyphs << " at each size squared";
    }

    // The windows the game made and the player could see.
    std::vector<Window> shown_game_windows(Window game)
    {
        history.take(watch);
        unsigned long client = game & ~RESOURCE_MASK;
        std::vector<Window> shown;
        for (Window w : history.created) {
            if ((w & ~RESOURCE_MASK) == client && !history.override_redirect.count(w)
                && history.shown(w)) {
                shown.push_back(w);
            }
        }
        return shown;
    }

    // Whether a window of the game covers the whole screen.
    bool covers_the_screen()
    {
        history.take(watch);
        for (Window w : history.created) {
            XWindowAttributes a;
            int x, y;
            Window child;
            if (XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable
                && XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &x, &y, &child)
                && x <= 0 && y <= 0 && x + a.width >= GetParam().width && y + a.height >= GetParam().height) {
                return true;
            }
        }
        return false;
    }

    // The field's edge, where there is room for it: dim, never white.
    static const uint32_t EDGE = 0x555555;
    // The words below it.
    static const uint32_t WORDS = 0xaaaaaa;

    Display *watch = NULL;
    window_history history;
    int scale = 1, edge = 0;
    int left = 0, top = 0;
    bool own = false;
};

TEST_P(XDesktopTest, FillsTheScreenSharplyAndPlays)
{
    ASSERT_NO_FATAL_FAILURE(launch());

    Window game = find_window(DefaultRootWindow(display), "Snarvel");
    ASSERT_NE(0u, game) << "no window called Snarvel";
    EXPECT_EQ(std::vector<Window>{ game }, shown_game_windows(game)) << "windows flashed before the game's";
    XClassHint hint;
    ASSERT_TRUE(XGetClassHint(display, game, &hint));
    EXPECT_EQ(startup_wm_class(), hint.res_class) << "the desktop cannot tie the window to its entry";
    XFree(hint.res_name);
    XFree(hint.res_class);
    EXPECT_TRUE(covers_the_screen());
    if (own) {
        // The largest whole multiple of the field that fits.
        EXPECT_TRUE(W * (scale + 1) > GetParam().width || H * (scale + 1) > GetParam().height);
    }
    if (own && GetParam().window_manager) {
        // Once it has the keyboard, the game asks the window manager, as an
        // application (source 1, where SDL 2's own requests say 0), to add
        // full screen to its window's state: an add, never a toggle, sent
        // to the root window, where a window manager hears it.
        Atom full_screen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
        auto the_games = [&] {
            history.take(watch);
            for (const XClientMessageEvent &m : history.state_requests) {
                if (m.window == game && m.data.l[3] == 1) {
                    return true;
                }
            }
            return false;
        };
        EXPECT_TRUE(wait_until(the_games, 10)) << "no request to be full screen reached the root window";
        for (const XClientMessageEvent &m : history.state_requests) {
            if (m.window == game && m.data.l[3] == 1) {
                EXPECT_EQ(1, m.data.l[0]) << "not an add (1): a toggle is 2, a removal 0";
                EXPECT_EQ((long)full_screen, m.data.l[1]) << "not full screen";
            }
        }
    }

    ASSERT_NO_FATAL_FAILURE(wait_for_trail(10));
    ASSERT_NO_FATAL_FAILURE(turn(XK_Down, DOWN));
    ASSERT_NO_FATAL_FAILURE(wait_for_trail(trail_now().size() + 10));
    shot paused = pause();
    std::vector<point> path = trail(paused, g);
    EXPECT_EQ(DOWN, last_heading(path)) << "the turn does not show: " << describe(path, g);
    EXPECT_TRUE(marker_at(paused, g.target_x, g.target_y));
    EXPECT_EQ(17 + (int)path.size(), paused.count(WHITE)) << "white pixels off the trail";
    expect_screen_shows(paused, "Paused. Space goes on; Return shows the score.");

    long long score = score_after_start();
    EXPECT_EQ((long long)path.size(), score) << "the score is not the frames played";
    expect_screen_shows(field(), "Your score. Return or Space leaves it.");

    hold_until(XK_Escape, [&] { return !running(); });
    ASSERT_TRUE(ends_within(10));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A gamepad on the game's own SDL over SDL 2, read through SDL 2's game
// controllers: a virtual one (virtual_pad.cpp) that SDL 2 numbers as it
// numbers every pad it knows.
class XPadTest : public XDesktopTest {
protected:
    // SDL 2's game-controller layout.
    static const int BACK = 4, START = 6, DPAD_DOWN = 12, LEFT_STICK_X = 0;

    void launch_with_pad()
    {
        // A game that ended closes the pad's end: the test sees it in the
        // game's status, not as a signal.
        signal(SIGPIPE, SIG_IGN);
        fifo = dir + "/pad";
        ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
        std::string preload = std::string(PINNED_TIME_LIB) + ":" + VIRTUAL_PAD_LIB;
        ASSERT_NO_FATAL_FAILURE(launch({ { "VIRTUAL_PAD", fifo }, { "LD_PRELOAD", preload } }));
        pad.open(fifo);
    }

    void command(const std::string &line)
    {
        pad << line << std::endl;
    }

    // Holds a control of the pad until the game shows it saw it.
    bool hold_until(const char *control, int n, int value, const std::function<bool()> &seen)
    {
        command(std::string(control) + " " + std::to_string(n) + " " + std::to_string(value));
        bool ok = wait_until(seen, 10);
        command(std::string(control) + " " + std::to_string(n) + " 0");
        sleep_ms(100);
        return ok;
    }

    std::string fifo;
    std::ofstream pad;
};

TEST_P(XPadTest, APadTurnsPausesResumesAndShowsTheScore)
{
    ASSERT_NO_FATAL_FAILURE(launch_with_pad());
    if (!own) {
        GTEST_SKIP() << "a virtual pad needs SDL 2: this runs on the game's own SDL over SDL 2";
    }
    ASSERT_NO_FATAL_FAILURE(wait_for_trail(10));
    EXPECT_TRUE(hold_until("button", DPAD_DOWN, 1, [&] { return heading(DOWN); })) << "the d-pad did not turn";
    ASSERT_NO_FATAL_FAILURE(wait_for_trail(trail_now().size() + 10));
    EXPECT_TRUE(hold_until("axis", LEFT_STICK_X, -32768, [&] { return heading(LEFT); }))
        << "the stick did not turn";

    EXPECT_TRUE(hold_until("button", BACK, 1, [&] { return stays_still(); })) << "Back did not pause";
    size_t length = trail_now().size();
    EXPECT_TRUE(hold_until("button", BACK, 1, [&] { return trail_now().size() > length; }))
        << "Back did not resume";
    EXPECT_TRUE(heading(LEFT));

    shot paused;
    EXPECT_TRUE(hold_until("button", BACK, 1, [&] { return stays_still(); }));
    paused = field();
    static const std::vector<uint32_t> sheet = read_sheet(SHIPPED_DIGITS);
    long long score = -1;
    EXPECT_TRUE(hold_until("button", START, 1, [&] { return (score = read_score(field(), sheet)) >= 0; }))
        << "Start did not show the score";
    EXPECT_EQ((long long)trail(paused, g).size(), score);
    hold_until("button", START, 1, [&] { return !running(); });
    ASSERT_TRUE(ends_within(10)) << "Start on the score screen did not end the game";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Another window in front of the game, as a window manager gives it the
// keyboard: play is held where it is, the words below say so, and the next
// press only goes on.  Paused, the game waits for the player anyway: a
// window in front holds nothing, and the next press is the game's.
class XAwayTest : public XDesktopTest {
protected:
    void cover()
    {
        other = XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 100, 400, 300, 0, 0, WHITE);
        XMapWindow(display, other);
        XSync(display, False);
    }

    void uncover()
    {
        XDestroyWindow(display, other);
        XSync(display, False);
    }

    // The band below the field's edge, where the words go.
    bool no_words()
    {
        int below = top + H * scale + edge;
        std::vector<uint32_t> band = grab_rect(0, below, GetParam().width, GetParam().height - below);
        return std::count(band.begin(), band.end(), BLACK) == (long)band.size();
    }

    Window other = 0;
};

TEST_P(XAwayTest, PlayHoldsWhileAnotherWindowHasTheKeyboardAndGoesOnAtAPress)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    if (!own) {
        GTEST_SKIP() << "classic SDL 1.2 plays on: the game's own SDL holds it";
    }
    ASSERT_NO_FATAL_FAILURE(wait_for_trail(10));
    EXPECT_TRUE(no_words()) << "words below the field in play";
    cover();
    EXPECT_TRUE(wait_until([&] { return stays_still(); }, 5)) << "the game played on behind another window";
    uncover();
    sleep_ms(300);
    shot held = field();
    sleep_ms(1000);
    EXPECT_EQ(held, field()) << "back in front, the game went on by itself";
    expect_screen_shows(held, "Held while you were away. Press a key to go on.");
    // Tab is the desktop's own (Alt+Tab back to the game): it goes on from nothing.
    hold(XK_Tab);
    sleep_ms(500);
    EXPECT_EQ(held, field()) << "Tab went on from the hold";
    size_t length = trail(held, g).size();
    int direction = last_heading(trail(held, g));
    EXPECT_TRUE(hold_until(XK_a, [&] { return trail_now().size() > length; })) << "a key did not go on";
    EXPECT_TRUE(heading(direction));
    EXPECT_TRUE(wait_until([&] { return no_words(); }, 2)) << "the words stayed after going on";

    shot paused = pause();
    cover();
    sleep_ms(500);
    uncover();
    sleep_ms(500);
    expect_screen_shows(paused, "Paused. Space goes on; Return shows the score.");
    length = trail(paused, g).size();
    EXPECT_TRUE(hold_until(XK_space, [&] { return trail_now().size() > length; }))
        << "the first Space after another window in front of the pause did not go on";

    // Held again, Escape leaves at once, as it does from anywhere.
    cover();
    EXPECT_TRUE(wait_until([&] { return stays_still(); }, 5)) << "the game played on behind another window";
    uncover();
    hold(XK_Escape);
    EXPECT_TRUE(wait_until([&] { return !running(); }, 5)) << "Escape in a hold did not leave";
}

INSTANTIATE_TEST_SUITE_P(Desktop, XAwayTest, testing::Values(desktop{ 1920, 1080, true }), name_of);

INSTANTIATE_TEST_SUITE_P(Desktop, XPadTest, testing::Values(desktop{ 1280, 1024, true }), name_of);

INSTANTIATE_TEST_SUITE_P(Desktops, XDesktopTest,
                         testing::Values(desktop{ 1920, 1080, true }, desktop{ 1920, 1080, false },
                                         desktop{ 2560, 1440, true }, desktop{ 2560, 1440, false },
                                         desktop{ 1280, 1024, true }, desktop{ 1280, 1024, false }),
                         name_of);

}
