// Start-up: the first game, the start-up failures and the hand-over at the
// end of a run.
#include "harness.h"

#include <stdio.h>
#include <stdlib.h>

#include "draw.h"

int snarvel_main(int argc, char *argv[]);

namespace {

int run_main()
{
    char name[] = "snarvel";
    char *argv[] = { name, NULL };
    return snarvel_main(1, argv);
}

class StartTest : public GameTest, public testing::WithParamInterface<int> {};

TEST_P(StartTest, TheFirstGameComesFromFiveRandCallsSeededWithTheTime)
{
    fake::clock_seconds = 1234567890;
    memset(&g, 0xa5, sizeof g);     // whatever main's stack held
    start(GetParam());
    srand(1234567890);
    int head_x = rand() % SCREEN_W, head_y = rand() % SCREEN_H, direction = rand() % 4;
    int target_x = rand() % (SCREEN_W - 8) + 3, target_y = rand() % (SCREEN_H - 8) + 3;
    EXPECT_EQ(head_x, g.head_x);
    EXPECT_EQ(head_y, g.head_y);
    EXPECT_EQ(direction, g.direction);
    EXPECT_EQ(target_x, g.target_x);
    EXPECT_EQ(target_y, g.target_y);
    EXPECT_EQ(0u, g.score);
    EXPECT_EQ(END_CONFIRM, g.end_mode);

    EXPECT_NE(white, black);
    EXPECT_EQ(SDL_MapRGB(screen->format, 255, 255, 255), white);
    EXPECT_EQ(SDL_MapRGB(screen->format, 0, 0, 0), black);
    // A black field with the marker alone on it; the head's pixel unpainted.
    EXPECT_EQ(17, count_pixels(white));
    EXPECT_EQ(SCREEN_W * SCREEN_H - 17, count_pixels(black));
    EXPECT_EQ(white, get_pixel(target_x, target_y));
    EXPECT_EQ(black, get_pixel(head_x, head_y));
}

INSTANTIATE_TEST_SUITE_P(Depths, StartTest, testing::Values(0, 8, 16, 24, 32));

TEST_F(GameTest, StartUpNamesTheWindowHidesTheCursorAndArmsTheClock)
{
    fake::now = 4000;
    start();
    char *title = NULL, *icon = NULL;
    SDL_WM_GetCaption(&title, &icon);
    EXPECT_STREQ("Snarvel", title);
    EXPECT_EQ(NULL, icon);
    EXPECT_EQ(0, SDL_ShowCursor(SDL_QUERY));
    EXPECT_TRUE(joystick != NULL);
    EXPECT_EQ(4030u, next_frame_tick);
}

TEST_F(GameTest, StartUpOpensAFullScreenWithTheJoystickAndShowsItBlack)
{
    fake::now = 4000;
    ASSERT_EQ(0, start_up(&g));
    // Without the joystick subsystem the handheld's pad would be dead.
    EXPECT_EQ((Uint32)(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK),
              SDL_WasInit(SDL_INIT_EVERYTHING) & (SDL_INIT_VIDEO | SDL_INIT_JOYSTICK));
    EXPECT_EQ(0, fake::video_asked_depth);
    EXPECT_EQ((Uint32)(SDL_FULLSCREEN | SDL_ANYFORMAT), fake::video_asked_flags);
    // The black field is shown whole, then the marker's box.
    ASSERT_EQ(2u, fake::updates.size());
    EXPECT_TRUE(same_rect(rect(0, 0, 0, 0), fake::updates[0]));
    EXPECT_TRUE(same_rect(rect(g.target_x - 2, g.target_y - 2, 5, 5), fake::updates[1]));
}

TEST_F(GameTest, WithoutAJoystickHeldButtonsAreNotSeen)
{
    fake::joystick_present = false;
    start_at(50, 60, DIR_RIGHT);
    // Were the game to read another handle than the null it was given,
    // these would steer it down, or end the game.
    fake::held = { BTN_DOWN, BTN_START, BTN_SELECT };
    push_button_down(BTN_DOWN);
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(DIR_RIGHT, g.direction);
    EXPECT_EQ(52, g.head_x);
    EXPECT_EQ(60, g.head_y);
}

TEST_F(GameTest, ReportsAnSdlThatCannotStartAndDoesNotShutItDown)
{
    const char *driver = getenv("SDL_VIDEODRIVER");
    std::string saved = driver ? driver : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    int status = run_main();
    std::string err = testing::internal::GetCapturedStderr();
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);

    EXPECT_EQ(1, status);
    EXPECT_EQ(std::string("Unable to initialise SDL: ") + SDL_GetError() + "\n", err);
    EXPECT_GT(err.size(), strlen("Unable to initialise SDL: \n"));
    EXPECT_EQ(0, fake::sdl_quits);
}

TEST_F(GameTest, ReportsAVideoModeThatCannotBeSetAndShutsSdlDown)
{
    fake::video_mode_fails = true;
    testing::internal::CaptureStderr();
    int status = run_main();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, status);
    EXPECT_EQ("Unable to set video mode: no such mode\n", err);
    EXPECT_EQ(1, fake::sdl_quits);
}

TEST_F(GameTest, AQuitInTheFirstFrameHandsOverAfterTheFirstFullWait)
{
    fake::on_delay = [] { push_event(SDL_QUIT); };
    EXPECT_THROW(run_main(), handed_over);
    EXPECT_EQ((std::vector<Uint32>{ 30 }), fake::delays);
    EXPECT_EQ(1u, fake::execs.size());
}

TEST(HandOverDeathTest, WithoutALauncherTheProgramExitsWithStatusZero)
{
    // Forked, not started afresh: under an emulator the test binary cannot
    // be executed again directly.  SDL is down here, so no thread is running.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            fake::reset();
            fake::launcher_missing = true;
            fake::on_delay = [] { push_event(SDL_QUIT); };
            run_main();
            exit(3);    // main must not come back
        },
        testing::ExitedWithCode(0), "");
}

}
