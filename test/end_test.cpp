// The end of the game: the score screen's layout, and the waits before and
// after it.
#include "harness.h"

#include "draw.h"

namespace {

class EndTest : public GameTest {
protected:
    // Starts on a sheet whose cells all look different, so that a misplaced
    // or wrongly chosen glyph shows.
    void start_with_test_sheet(int depth)
    {
        scratch_dir dir;
        SDL_Surface *sheet = make_test_sheet();
        SDL_SaveBMP(sheet, "digits.bmp");
        SDL_FreeSurface(sheet);
        start(depth);
    }
    // The score screen as it must look: white, with the digits' cells copied
    // from the sheet in one line from first_x, rows 114 to 125.
    void expect_score_screen(const std::string &digits, int first_x)
    {
        int last_x = first_x + 8 * (int)digits.size() - 1;
        for (int y = 0; y < SCREEN_H; y++) {
            for (int x = 0; x < SCREEN_W; x++) {
                Uint32 want = white;
                if (x >= first_x && x <= last_x && y >= 114 && y <= 125) {
                    int i = (x - first_x) / 8;
                    want = pixel_of(digit_sheet, (digits[i] - '0') * 8 + (x - first_x) % 8, y - 114);
                }
                ASSERT_EQ(want, get_pixel(x, y)) << "digits " << digits << " at " << x << "," << y;
            }
        }
    }
};

class ScoreLayoutTest : public EndTest, public testing::WithParamInterface<int> {};

TEST_P(ScoreLayoutTest, DigitsAreCopiedFromTheSheetCentredOnTheScreen)
{
    struct {
        Uint32 score;
        const char *digits;
        int first_x;
    } cases[] = {
        { 12345, "12345", 140 },
        { 4294967295u, "4294967295", 120 },
        { 7, "7", 156 },
        { 0, "0", 156 },
        { 1000000000, "1000000000", 120 },
        { 86, "86", 152 },
    };
    start_with_test_sheet(GetParam());
    for (auto &c : cases) {
        fake::updates.clear();
        score_screen(c.score);
        expect_score_screen(c.digits, c.first_x);
        ASSERT_EQ(2u, fake::updates.size());
        EXPECT_TRUE(same_rect(rect(0, 0, 0, 0), fake::updates[0]));
        EXPECT_TRUE(same_rect(rect(0, 0, 0, 0), fake::updates[1]));
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, ScoreLayoutTest, testing::Values(8, 16, 24, 32));

TEST_F(EndTest, TheBuiltInDigitsServeWhenTheSheetIsMissing)
{
    {
        scratch_dir empty;
        testing::internal::CaptureStderr();
        start(32);
        testing::internal::GetCapturedStderr();
    }
    score_screen(1234567890);
    expect_score_screen("1234567890", 120);
    // The shipped glyphs are dark on white: every cell has ink in it.
    for (int i = 0; i < 10; i++) {
        int ink = 0;
        for (int y = 114; y < 126; y++) {
            for (int x = 120 + 8 * i; x < 128 + 8 * i; x++) {
                ink += get_pixel(x, y) == black;
            }
        }
        EXPECT_GT(ink, 8) << "digit " << i;
    }
}

// The waits, driven by a script that runs whenever the game sleeps: the
// player acts only while the game waits for an empty queue to fill.
class WaitTest : public EndTest {
protected:
    void SetUp() override
    {
        EndTest::SetUp();
        start_with_test_sheet(32);
        g.score = 42;
        put_pixel(10, 10, white);
    }
    bool showing_field() { return get_pixel(10, 10) == white && get_pixel(11, 10) == black; }
    bool showing_score() { return count_pixels(white) >= SCREEN_W * SCREEN_H - 2 * GLYPH_W * GLYPH_H; }
};

TEST_F(WaitTest, StartOrSelectLeadsFromTheFieldToTheScoreAndThenToTheLauncher)
{
    const std::set<int> confirming[] = { { BTN_START }, { BTN_SELECT }, { BTN_START, BTN_SELECT } };
    for (auto &buttons : confirming) {
        fake::delays.clear();
        SDL_FillRect(screen, NULL, black);
        put_pixel(10, 10, white);
        on_sleeps({
            [&] { EXPECT_TRUE(showing_field()); },
            [&] { EXPECT_TRUE(showing_field()); press(buttons); },
            [&] { EXPECT_TRUE(showing_score()); },
            [&] { press(buttons); },
        });
        expect_hand_over(end_after_collision);
        EXPECT_EQ((std::vector<Uint32>{ 50, 50, 50, 50 }), fake::delays);
        expect_score_screen("42", 152);
    }
}

TEST_F(WaitTest, EventsThatDoNotLeadOnArePassedOverWithoutWaiting)
{
    on_sleeps({
        [&] {
            push_event(SDL_JOYBUTTONUP);
            push_event(SDL_MOUSEBUTTONDOWN);
            push_key(SDL_KEYDOWN, SDLK_a);
            press({ BTN_UP, BTN_LEFT, BTN_DOWN, BTN_RIGHT, 3, 18 });
        },
        [&] {
            fake::held = { BTN_START };     // held, but only a release comes
            push_event(SDL_JOYBUTTONUP);
        },
        [&] {
            EXPECT_TRUE(showing_field());
            press({ BTN_START });
        },
        [&] { press({ BTN_SELECT }); },
    });
    expect_hand_over(end_after_collision);
    EXPECT_EQ(4u, fake::delays.size());
}

TEST_F(WaitTest, AQuitSkipsTheScoreScreenButStillWaits)
{
    const std::function<void()> second[] = {
        [] { push_event(SDL_QUIT); },
        [] { fake::held = { BTN_SELECT }; push_button_down(BTN_SELECT); },
    };
    for (auto &then : second) {
        fake::delays.clear();
        fake::execs.clear();
        push_event(SDL_QUIT);
        on_sleeps({
            [&] { EXPECT_TRUE(showing_field()); },
            [&] { EXPECT_TRUE(showing_field()); then(); },
        });
        expect_hand_over(end_after_collision);
        EXPECT_TRUE(showing_field());
        EXPECT_EQ(1u, fake::execs.size());
    }
}

TEST_F(WaitTest, WithoutAJoystickOnlyAQuitLeadsOn)
{
    joystick = NULL;
    on_sleeps({
        [&] { press({ BTN_START, BTN_SELECT }); },
        [&] { push_event(SDL_QUIT); },
        [&] { press({ BTN_START }); },
        [&] { push_event(SDL_QUIT); },
    });
    expect_hand_over(end_after_collision);
    EXPECT_EQ(4u, fake::delays.size());
    EXPECT_TRUE(showing_field());
}

TEST_F(WaitTest, AfterAPauseWithStartAndSelectACollisionShowsTheScoreAtOnce)
{
    g.end_mode = END_AT_ONCE;
    on_sleeps({
        [&] { EXPECT_TRUE(showing_score()); push_event(SDL_QUIT); },
    });
    expect_hand_over(end_after_collision);
    expect_score_screen("42", 152);
}

// What the game tells a platform that puts it into words (the page):
// crashed while the field waits, the score once it is drawn; with the end
// marked for at once, the score alone.
TEST_F(WaitTest, TheGameTellsItsStageAsItEntersEach)
{
    on_sleeps({
        [&] { EXPECT_EQ((std::vector<int>{ STAGE_CRASHED }), fake::stages); press({ BTN_START }); },
        [&] { EXPECT_EQ((std::vector<int>{ STAGE_CRASHED, STAGE_SCORE }), fake::stages); press({ BTN_START }); },
    });
    expect_hand_over(end_after_collision);

    fake::stages.clear();
    fake::delays.clear();
    g.end_mode = END_AT_ONCE;
    on_sleeps({ [&] { press({ BTN_START }); } });
    expect_hand_over(end_after_collision);
    EXPECT_EQ((std::vector<int>{ STAGE_SCORE }), fake::stages);
}

TEST_F(WaitTest, EndingWithStartShowsTheScoreWhateverTheEndMode)
{
    g.end_mode = END_CONFIRM;
    on_sleeps({
        [&] { EXPECT_TRUE(showing_score()); press({ BTN_START }); },
    });
    expect_hand_over(end_with_score);
    EXPECT_EQ(1u, fake::delays.size());
}

}
