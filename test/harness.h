// A fixture that brings the game up on SDL's headless video driver, and a
// few helpers for looking at what it drew.
#ifndef HARNESS_H
#define HARNESS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes.h"
#include "game.h"
#include "stage.h"
#include "rect.h"

class GameTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The game's own start-up, on a screen of the given depth (0: SDL's choice).
    void start(int depth = 0);
    // Shuts SDL down as the test process may not: the game never does.
    void stop();
    // A started game on a black screen with the head and target placed here.
    void start_at(int head_x, int head_y, int direction, int target_x = 300, int target_y = 200);
    // Runs the game to its end and expects the launcher to take over.
    void expect_hand_over(void (*ending)(struct game *));
    // The player's part: step n runs when the game sleeps for the nth time.
    // Sleeping past the last step fails the test instead of hanging it.
    void on_sleeps(std::vector<std::function<void()> > steps);
    // Holds exactly these buttons and queues a button-down of joystick 0.
    void press(std::set<int> buttons, int raised_by = BTN_UP);

    struct game g;
    std::vector<std::function<void()> > script;
};

// A scratch working directory, removed when it goes out of scope.
struct scratch_dir {
    scratch_dir();
    ~scratch_dir();
    std::string path;
    std::string old_cwd;
};

// An 80x12 test sheet: digit d's cell is filled with its own colour, with a
// dark dot at (d, d % 12) so that cells and their placement are told apart.
SDL_Surface *make_test_sheet(int width = 80, int height = 12);

int count_pixels(Uint32 colour);
// A pixel of another surface, read as the game reads the screen's.
Uint32 pixel_of(SDL_Surface *surface, int x, int y);
bool same_rect(const SDL_Rect &a, const SDL_Rect &b);

#endif
