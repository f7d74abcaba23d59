// The real game in a real window on a virtual X server of the handheld's
// size, played as a person would: real key presses through XTest, real
// screenshots through XGetImage, and a window close as a window manager
// sends it.  The game hands over to a stand-in launcher that records how.
#include "x_harness.h"

#include <sys/wait.h>

#include <fstream>

namespace {

// One X server of the game's own size for the whole test program: at
// 320x240 both runtimes show the field pixel for pixel at (0, 0).
class HandheldSizedScreen : public testing::Environment {
public:
    void SetUp() override { start_x_server(W, H); }
    void TearDown() override { stop_x_server(); }
};

testing::Environment *const x_server = testing::AddGlobalTestEnvironment(new HandheldSizedScreen);

class XPlayTest : public XGameTest {
protected:
    void launch(bool with_sheet = true)
    {
        record = dir + "/handover";
        XGameTest::launch(E2E_GAME, with_sheet, { { "SNARVEL_HANDOVER_RECORD", record } });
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

    std::string record;
};

TEST_F(XPlayTest, StartsOnABlackFieldAndMovesTwoStepsPerFrameInterval)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(wait_for_play());
    reference_pace reference;
    shot s = grab();
    long reference_before = reference.steps();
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

    // Two steps per 30 ms is 66.7 a second, and never more; one step would
    // be 33.3, half the reference's.  With both cores busy the game kept
    // 0.89 (sdl12-compat, whose steps cost the most) to 1.02 of the
    // reference's steps, quiet 0.97 to 1.02; but a busy machine can hold
    // one of the two back for a moment, and tip a measurement.  A game of
    // the wrong pace is wrong in every one: a second, shorter one (the head
    // meets its own trail after 319 steps) is taken when the first is out.
    size_t before = path.size();
    std::string measured;
    bool within = false;
    for (int ms : { 2000, 1200 }) {
        sleep_ms(ms);
        size_t now = trail_now().size();
        double seconds = seconds_since(t1);
        long reference_now = reference.steps();
        size_t grown = now - before;
        long paced = reference_now - reference_before;
        double rate = grown / seconds, beside = (double)grown / (double)paced;
        RecordProperty("steps_per_second", std::to_string(rate));
        RecordProperty("beside_the_reference", std::to_string(beside));
        EXPECT_LT(rate, 72) << grown << " steps";
        measured += " " + std::to_string(grown) + " steps beside the reference's " + std::to_string(paced) + ";";
        within = beside > 0.7 && beside < 1.1;
        if (within) {
            break;
        }
        before = now;
        reference_before = reference_now;
        t1 = steady::now();
    }
    EXPECT_TRUE(within) << "the pace, beside the reference's:" << measured;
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
