/*
 * Brings the game up afresh for each test, plays the player's part and reads back what was drawn.
 * SetUp clears the game's globals and the fakes' records, start or start_at then runs the real
 * start-up, and TearDown shuts SDL down. The helpers share the game's global screen and the logs
 * in fake, which are emptied after start-up so that a test sees just what it caused itself.
 */
#include "harness.h"

#include "input.h"

#include <stdlib.h>

#include <stdexcept>
#include <unistd.h>

#include "draw.h"

void GameTest::SetUp()
{
    fake::reset();
    // A key the last test left down with no key-up is let go of: the input
    // layer lets go of it once it has found the queue empty.
    SDL_Event none;
    while (poll_input(&none)) {
    }
    fake::polls = 0;
    next_frame_tick = 0;
    screen = NULL;
    digit_sheet = NULL;
    joystick = NULL;
    memset(&g, 0, sizeof g);
}

void GameTest::TearDown()
{
    stop();
}

void GameTest::stop()
{
    // The game keeps its digit sheet to the end of the process; a test
    // that starts the game again must not lose it.
    SDL_FreeSurface(digit_sheet);
    // Cleared so that TearDown's own stop, after a test has already called it, frees nothing
    // twice.
    digit_sheet = NULL;
    __real_SDL_Quit();
}

void GameTest::start(int depth)
{
    fake::video_depth = depth;
    ASSERT_EQ(0, start_up(&g));
    fake::updates.clear();
    // on_sleeps picks its step by the length of this log, so step 0 is the first sleep after
    // start-up.
    fake::delays.clear();
}

void GameTest::start_at(int head_x, int head_y, int direction, int target_x, int target_y)
{
    start();
    SDL_FillRect(screen, NULL, black);
    g.head_x = head_x;
    g.head_y = head_y;
    g.direction = direction;
    g.target_x = target_x;
    g.target_y = target_y;
    draw_target(target_x, target_y, white);
    fake::updates.clear();
}

void GameTest::expect_hand_over(void (*ending)(struct game *))
{
    EXPECT_THROW(ending(&g), handed_over);
}

void GameTest::on_sleeps(std::vector<std::function<void()> > steps)
{
    script = steps;
    fake::on_delay = [this] {
        // The sleep under way must already be in the log: the first makes its size 1 and runs step
        // 0.
        size_t n = fake::delays.size() - 1;
        if (n >= script.size()) {
            throw std::runtime_error("the game went on sleeping");
        }
        script[n]();
    };
}

void GameTest::press(std::set<int> buttons, int raised_by)
{
    fake::held = buttons;
    push_button_down(raised_by);
}

scratch_dir::scratch_dir()
{
    char name[] = "/tmp/snarvel-test-XXXXXX";
    path = mkdtemp(name);
    char cwd[4096];
    old_cwd = getcwd(cwd, sizeof cwd);
    __real_chdir(path.c_str());
}

scratch_dir::~scratch_dir()
{
    // Leaves the directory before it is removed, so that the process is not left standing in a
    // deleted one.
    __real_chdir(old_cwd.c_str());
    std::string command = "rm -rf '" + path + "'";
    if (system(command.c_str()) != 0) {
        ADD_FAILURE() << "could not remove " << path;
    }
}

// Digit 0 gives (40, 250, 60) and digit 9 (220, 70, 200), so every channel fits a byte.
static SDL_Color sheet_cell_colour(int digit)
{
    SDL_Color c;
    c.r = (Uint8)(40 + 20 * digit);
    c.g = (Uint8)(250 - 20 * digit);
    c.b = (Uint8)(digit % 2 ? 200 : 60);
    c.unused = 0;
    return c;
}

SDL_Surface *make_test_sheet(int width, int height)
{
    SDL_Surface *sheet = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 24,
                                              0xff0000, 0xff00, 0xff, 0);
    for (int d = 0; d < 10 && d * 8 < width; d++) {
        SDL_Color c = sheet_cell_colour(d);
        SDL_Rect cell = rect(d * 8, 0, 8, height);
        SDL_FillRect(sheet, &cell, SDL_MapRGB(sheet->format, c.r, c.g, c.b));
        // The column wraps at the cell's width of 8: digit 9's dot lies at x 72 + 1 = 73, y 9.
        SDL_Rect dot = rect(d * 8 + d % 8, d % 12, 1, 1);
        SDL_FillRect(sheet, &dot, SDL_MapRGB(sheet->format, 0, 0, 0));
    }
    return sheet;
}

int count_pixels(Uint32 colour)
{
    int n = 0;
    for (int y = 0; y < SCREEN_H; y++) {
        for (int x = 0; x < SCREEN_W; x++) {
            n += get_pixel(x, y) == colour;
        }
    }
    return n;
}

Uint32 pixel_of(SDL_Surface *surface, int x, int y)
{
    // get_pixel reads the global screen, so the surface stands in for it during the call.
    SDL_Surface *shown = screen;
    screen = surface;
    Uint32 p = get_pixel(x, y);
    screen = shown;
    return p;
}

bool same_rect(const SDL_Rect &a, const SDL_Rect &b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
