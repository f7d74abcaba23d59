// Steering, Start and Select during play, the pause, and the keyboard that
// stands in for the pad on a desktop.
#include "harness.h"

#include <stdexcept>

#include "draw.h"
#include "input.h"

namespace {

const char *const NAMES[] = { "left", "right", "up", "down" };

TEST(Steering, FollowsTheFourRulesInOrderAndNeverTurnsStraightBack)
{
    struct {
        std::set<int> held;
        int from, to;
    } cases[] = {
        { {}, DIR_LEFT, DIR_LEFT },
        { { BTN_DOWN }, DIR_LEFT, DIR_DOWN },
        { { BTN_DOWN }, DIR_UP, DIR_UP },           // no reversal
        { { BTN_UP }, DIR_DOWN, DIR_DOWN },
        { { BTN_UP }, DIR_RIGHT, DIR_UP },
        { { BTN_LEFT }, DIR_RIGHT, DIR_RIGHT },
        { { BTN_LEFT }, DIR_DOWN, DIR_LEFT },
        { { BTN_RIGHT }, DIR_LEFT, DIR_LEFT },
        { { BTN_RIGHT }, DIR_UP, DIR_RIGHT },
        { { BTN_DOWN }, DIR_DOWN, DIR_DOWN },
        // Chains: each rule sees what the rule before it left.
        { { BTN_DOWN, BTN_RIGHT }, DIR_LEFT, DIR_RIGHT },
        { { BTN_DOWN, BTN_RIGHT }, DIR_UP, DIR_RIGHT },
        { { BTN_DOWN, BTN_LEFT }, DIR_RIGHT, DIR_LEFT },
        { { BTN_RIGHT, BTN_UP }, DIR_DOWN, DIR_UP },
        { { BTN_UP, BTN_LEFT }, DIR_RIGHT, DIR_LEFT },
        { { BTN_DOWN, BTN_UP }, DIR_LEFT, DIR_DOWN },
        { { BTN_LEFT, BTN_RIGHT }, DIR_UP, DIR_RIGHT },    // left comes too late
        { { BTN_LEFT, BTN_RIGHT }, DIR_DOWN, DIR_RIGHT },
        // All four: the chain always runs round to left.
        { { BTN_DOWN, BTN_RIGHT, BTN_UP, BTN_LEFT }, DIR_LEFT, DIR_LEFT },
        { { BTN_DOWN, BTN_RIGHT, BTN_UP, BTN_LEFT }, DIR_RIGHT, DIR_LEFT },
        { { BTN_DOWN, BTN_RIGHT, BTN_UP, BTN_LEFT }, DIR_UP, DIR_LEFT },
        { { BTN_DOWN, BTN_RIGHT, BTN_UP, BTN_LEFT }, DIR_DOWN, DIR_LEFT },
    };
    fake::reset();
    joystick = (SDL_Joystick *)&cases;  // any handle: the stand-in answers for its buttons
    for (auto &c : cases) {
        struct game g;
        g.direction = c.from;
        fake::held = c.held;
        steer(&g);
        EXPECT_STREQ(NAMES[c.to], NAMES[g.direction]) << "moving " << NAMES[c.from] << " with " << c.held.size() << " held";
    }
    joystick = NULL;
}

class ControlsTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        start_at(100, 100, DIR_LEFT);
    }
};

TEST_F(ControlsTest, AnyButtonDownSteersByWhatIsHeldNow)
{
    press({ BTN_DOWN }, 12);                // a button the game does not use
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(DIR_DOWN, g.direction);
    play_frame(&g);
    EXPECT_EQ(99, g.head_x);                // the turn shows at the next move
    EXPECT_EQ(101, g.head_y);
}

TEST_F(ControlsTest, ButtonReleasesDoNotSteer)
{
    fake::held = { BTN_DOWN };
    push_event(SDL_JOYBUTTONUP);
    play_frame(&g);
    EXPECT_EQ(DIR_LEFT, g.direction);
}

TEST_F(ControlsTest, StartEndsTheGameAndBeatsSelect)
{
    for (auto held : { std::set<int>{ BTN_START }, std::set<int>{ BTN_START, BTN_SELECT, BTN_DOWN } }) {
        press(held, BTN_SELECT);
        EXPECT_EQ(FRAME_SCORE_NOW, play_frame(&g));
        EXPECT_EQ(DIR_LEFT, g.direction);
    }
    EXPECT_EQ(END_CONFIRM, g.end_mode);
    EXPECT_EQ((std::vector<Uint32>{ 30, 0 }), fake::delays);   // no pause
}

TEST_F(ControlsTest, SelectPausesUntilSelectIsPressedAgain)
{
    press({ BTN_SELECT }, BTN_SELECT);
    int white_before = -1;
    on_sleeps({
        [] {},                                          // the frame's own wait
        [&] {
            white_before = count_pixels(white);
            fake::held.clear();
            push_event(SDL_JOYBUTTONUP);                // Select let go
        },
        [&] { press({ BTN_UP }, BTN_UP); },             // steering is not heard
        [&] {},
        [&] { press({ BTN_SELECT, BTN_DOWN }, BTN_SELECT); },
        [&] {},
    });
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(white_before, count_pixels(white));
    EXPECT_EQ(1u, g.score);
    EXPECT_EQ(DIR_DOWN, g.direction);                   // resuming steers
    EXPECT_EQ((std::vector<Uint32>{ 30, 50, 50, 50, 50, 50 }), fake::delays);
}

TEST_F(ControlsTest, ThePauseTellsItsStageAndPlayingAgainWhenItEnds)
{
    press({ BTN_SELECT }, BTN_SELECT);
    on_sleeps({
        [] {},
        [] { EXPECT_EQ((std::vector<int>{ STAGE_PAUSED }), fake::stages); },
        [&] { press({ BTN_SELECT }, BTN_SELECT); },
        [] {},
    });
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ((std::vector<int>{ STAGE_PAUSED, STAGE_PLAYING }), fake::stages);

    // Ended from the pause: the score follows, told by the game's end.
    fake::stages.clear();
    fake::delays.clear();
    press({ BTN_SELECT }, BTN_SELECT);
    on_sleeps({ [] {}, [&] { press({ BTN_START }, BTN_START); }, [] {} });
    EXPECT_EQ(FRAME_SCORE_NOW, play_frame(&g));
    EXPECT_EQ((std::vector<int>{ STAGE_PAUSED }), fake::stages);
}

TEST_F(ControlsTest, ThePauseTakesOneEventPerWait)
{
    press({ BTN_SELECT });
    on_sleeps({
        [] {},
        [] {
            push_event(SDL_JOYBUTTONUP);
            push_event(SDL_KEYUP);
            push_event(SDL_JOYBUTTONUP);
            push_button_down(BTN_SELECT);
            fake::held = { BTN_SELECT };
        },
        [] {}, [] {}, [] {}, [] {},
    });
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(6u, fake::delays.size());
}

TEST_F(ControlsTest, StartInThePauseEndsTheGame)
{
    press({ BTN_SELECT });
    on_sleeps({
        [] {},
        [&] { press({ BTN_START }); },
        [] {},
    });
    EXPECT_EQ(FRAME_SCORE_NOW, play_frame(&g));
    EXPECT_EQ(END_AT_ONCE, g.end_mode);
    EXPECT_EQ(3u, fake::delays.size());                 // the wait follows the last poll too
}

TEST_F(ControlsTest, StartAndSelectInThePauseResumeButMarkTheGameToEndAtOnce)
{
    press({ BTN_SELECT });
    on_sleeps({
        [] {},
        [&] { press({ BTN_START, BTN_SELECT }); },
        [] {},
    });
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(END_AT_ONCE, g.end_mode);

    // The next collision shows the score without the game-over wait.
    put_pixel(g.head_x - 1, g.head_y, white);
    EXPECT_EQ(FRAME_COLLISION, play_frame(&g));
    on_sleeps({ [&] {
        EXPECT_GT(count_pixels(white), SCREEN_W * SCREEN_H - GLYPH_W * GLYPH_H);
        push_event(SDL_QUIT);
    } });
    fake::delays.clear();
    expect_hand_over(end_after_collision);
}

TEST_F(ControlsTest, AQuitInThePauseHandsOverAtOnce)
{
    press({ BTN_SELECT });
    on_sleeps({
        [] {},
        [] { push_event(SDL_QUIT); },
    });
    EXPECT_THROW(play_frame(&g), handed_over);
    EXPECT_EQ(2u, fake::delays.size());
}

// The handheld's own numbers, written out: tests that press buttons by name
// would pass with up and down swapped, or Select on button 10.
TEST_F(ControlsTest, TheHandheldsButtonNumbersDoWhatItsPadSays)
{
    struct {
        int button;
        int from, to;           // the heading before and after
        enum frame_result result;
        bool pauses;
    } cases[] = {
        { 0, DIR_LEFT, DIR_UP, FRAME_PLAYING, false },
        { 0, DIR_DOWN, DIR_DOWN, FRAME_PLAYING, false },
        { 2, DIR_UP, DIR_LEFT, FRAME_PLAYING, false },
        { 2, DIR_RIGHT, DIR_RIGHT, FRAME_PLAYING, false },
        { 4, DIR_LEFT, DIR_DOWN, FRAME_PLAYING, false },
        { 4, DIR_UP, DIR_UP, FRAME_PLAYING, false },
        { 6, DIR_UP, DIR_RIGHT, FRAME_PLAYING, false },
        { 6, DIR_LEFT, DIR_LEFT, FRAME_PLAYING, false },
        { 8, DIR_UP, DIR_UP, FRAME_SCORE_NOW, false },
        { 9, DIR_UP, DIR_UP, FRAME_PLAYING, true },
        // The diagonals, the shoulders, the volume and the stick's press.
        { 1, DIR_LEFT, DIR_LEFT, FRAME_PLAYING, false },
        { 3, DIR_UP, DIR_UP, FRAME_PLAYING, false },
        { 5, DIR_RIGHT, DIR_RIGHT, FRAME_PLAYING, false },
        { 7, DIR_DOWN, DIR_DOWN, FRAME_PLAYING, false },
        { 10, DIR_LEFT, DIR_LEFT, FRAME_PLAYING, false },
        { 11, DIR_UP, DIR_UP, FRAME_PLAYING, false },
        { 12, DIR_RIGHT, DIR_RIGHT, FRAME_PLAYING, false },
        { 18, DIR_DOWN, DIR_DOWN, FRAME_PLAYING, false },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.button);
        fake::delays.clear();
        SDL_FillRect(screen, NULL, black);
        g.head_x = g.head_y = 100;
        g.direction = c.from;
        press({ c.button }, c.button);
        // A pause lasts until the same button is pressed again.
        on_sleeps({ [] {}, [&] { press({ c.button }, c.button); }, [] {} });
        EXPECT_EQ(c.result, play_frame(&g));
        EXPECT_STREQ(NAMES[c.to], NAMES[g.direction]);
        EXPECT_EQ(c.pauses ? 3u : 1u, fake::delays.size()) << "the frame's wait, and the pause's";
        fake::on_delay = nullptr;
        fake::held.clear();
    }
}

// In the waits after play only 8 (Start) and 9 (Select) lead on.
TEST_F(ControlsTest, OnlyButtonsEightAndNineLeadOnFromTheWaits)
{
    for (int confirming : { 8, 9 }) {
        SCOPED_TRACE(confirming);
        fake::delays.clear();
        fake::execs.clear();
        on_sleeps({
            [&] {
                for (int b : { 0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 18 }) {
                    press({ b }, b);
                }
            },
            [&] { press({ confirming }, confirming); },     // the score screen
            [&] {
                for (int b : { 0, 2, 4, 6, 10 }) {
                    press({ b }, b);
                }
            },
            [&] { press({ confirming }, confirming); },     // the hand-over
        });
        expect_hand_over(end_after_collision);
        EXPECT_EQ(4u, fake::delays.size());
        EXPECT_EQ(1u, fake::execs.size());
    }
}

TEST_F(ControlsTest, WithoutAJoystickButtonEventsDoNothing)
{
    joystick = NULL;
    press({ BTN_START, BTN_SELECT, BTN_DOWN });
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(DIR_LEFT, g.direction);
}

// The keyboard standing in for the pad.
class KeyboardTest : public ControlsTest {};

TEST_F(KeyboardTest, MappedKeysArriveAsButtonDownsOfJoystickZero)
{
    struct {
        SDLKey key;
        int button;
    } cases[] = {
        { SDLK_UP, BTN_UP }, { SDLK_LEFT, BTN_LEFT }, { SDLK_DOWN, BTN_DOWN }, { SDLK_RIGHT, BTN_RIGHT },
        { SDLK_RETURN, BTN_START }, { SDLK_KP_ENTER, BTN_START }, { SDLK_SPACE, BTN_SELECT },
    };
    for (auto &c : cases) {
        push_key(SDL_KEYDOWN, c.key);
        SDL_Event e;
        ASSERT_EQ(1, poll_input(&e));
        EXPECT_EQ(SDL_JOYBUTTONDOWN, e.type);
        EXPECT_EQ(0, e.jbutton.which);
        EXPECT_EQ(c.button, e.jbutton.button);
        EXPECT_EQ(SDL_PRESSED, e.jbutton.state);

        // SDL no longer holds it: a tap, gone up before the game looked.
        EXPECT_TRUE(button_held(c.button)) << "key " << c.key << " taken down";
        push_key(SDL_KEYUP, c.key);
        ASSERT_EQ(1, poll_input(&e));
        EXPECT_FALSE(button_held(c.button)) << "key " << c.key << " taken up";
        fake::keys[c.key] = 1;
        EXPECT_TRUE(button_held(c.button)) << "key " << c.key << " held by SDL";
        fake::keys[c.key] = 0;
    }
}

// A key is held from its key-down until the game takes its key-up, in the
// order the events came, whatever SDL's state says after its last look.
TEST_F(KeyboardTest, ATapShorterThanALookStillSteersPausesAndEnds)
{
    struct {
        const char *what;
        std::vector<std::pair<Uint8, SDLKey> > keys;    // queued, with SDL holding none
        enum frame_result first;
        int direction;                                  // after the first frame
    } cases[] = {
        { "a tap of Down", { { SDL_KEYDOWN, SDLK_DOWN }, { SDL_KEYUP, SDLK_DOWN } }, FRAME_PLAYING, DIR_DOWN },
        { "a tap of Return", { { SDL_KEYDOWN, SDLK_RETURN }, { SDL_KEYUP, SDLK_RETURN } }, FRAME_SCORE_NOW, DIR_LEFT },
        { "a tap of keypad Enter", { { SDL_KEYDOWN, SDLK_KP_ENTER }, { SDL_KEYUP, SDLK_KP_ENTER } }, FRAME_SCORE_NOW,
          DIR_LEFT },
        // Up is let go of before Down goes down: only Down is held.
        { "Up, then Down", { { SDL_KEYDOWN, SDLK_UP }, { SDL_KEYUP, SDLK_UP }, { SDL_KEYDOWN, SDLK_DOWN },
                             { SDL_KEYUP, SDLK_DOWN } }, FRAME_PLAYING, DIR_UP },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        stop();
        start_at(100, 100, DIR_LEFT);
        for (auto &k : c.keys) {
            push_key(k.first, k.second);
        }
        EXPECT_EQ(c.first, play_frame(&g));
        EXPECT_STREQ(NAMES[c.direction], NAMES[g.direction]);
        // Work off the rest; nothing stays held.
        for (int frame = 0; frame < 4; frame++) {
            play_frame(&g);
        }
        for (int b : { BTN_UP, BTN_LEFT, BTN_DOWN, BTN_RIGHT, BTN_START, BTN_SELECT }) {
            EXPECT_FALSE(button_held(b)) << "button " << b;
        }
    }
    // Down came when Up was let go of, and does not turn straight back.
    EXPECT_STREQ(NAMES[DIR_UP], NAMES[g.direction]);
}

TEST_F(KeyboardTest, ATapOfSpacePausesAndASecondGoesOn)
{
    push_key(SDL_KEYDOWN, SDLK_SPACE);
    push_key(SDL_KEYUP, SDLK_SPACE);
    int taps = 0;
    fake::on_delay = [&] {
        // In the pause, once it has taken the first tap's key-up.
        if (!fake::stages.empty() && taps++ == 0) {
            push_key(SDL_KEYDOWN, SDLK_SPACE);
            push_key(SDL_KEYUP, SDLK_SPACE);
        }
        if (fake::delays.size() > 20) {
            throw std::runtime_error("the second tap did not end the pause");
        }
    };
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(std::vector<int>({ STAGE_PAUSED, STAGE_PLAYING }), fake::stages);
}

// A full queue can drop a key-up: once the queue runs dry, a key SDL no
// longer holds is let go of.
TEST_F(KeyboardTest, AKeyWhoseKeyUpWasLostIsLetGoOfWhenTheQueueRunsDry)
{
    push_key(SDL_KEYDOWN, SDLK_RETURN);
    push_event(SDL_ACTIVEEVENT);
    SDL_Event e;
    ASSERT_EQ(1, poll_input(&e));
    ASSERT_EQ(1, poll_input(&e));
    EXPECT_TRUE(button_held(BTN_START)) << "its key-up not yet come";
    EXPECT_EQ(0, poll_input(&e));
    EXPECT_FALSE(button_held(BTN_START));

    // While SDL holds it, it stays held.
    push_key(SDL_KEYDOWN, SDLK_RETURN);
    fake::keys[SDLK_RETURN] = 1;
    ASSERT_EQ(1, poll_input(&e));
    EXPECT_EQ(0, poll_input(&e));
    EXPECT_TRUE(button_held(BTN_START));
}

TEST_F(KeyboardTest, OtherKeysPassAsTheyCame)
{
    push_key(SDL_KEYUP, SDLK_ESCAPE);
    push_key(SDL_KEYDOWN, SDLK_a);
    push_key(SDL_KEYUP, SDLK_RETURN);
    SDL_Event e;
    poll_input(&e);
    EXPECT_EQ(SDL_KEYUP, e.type);
    EXPECT_EQ(SDLK_ESCAPE, e.key.keysym.sym);
    poll_input(&e);
    EXPECT_EQ(SDL_KEYDOWN, e.type);
    EXPECT_EQ(SDLK_a, e.key.keysym.sym);
    poll_input(&e);
    EXPECT_EQ(SDL_KEYUP, e.type);
    EXPECT_EQ(0, poll_input(&e));
}

TEST_F(KeyboardTest, AKeyAndItsButtonCountTheSame)
{
    fake::keys[SDLK_DOWN] = 1;
    fake::held = { BTN_RIGHT };
    push_key(SDL_KEYDOWN, SDLK_DOWN);
    play_frame(&g);
    EXPECT_EQ(DIR_RIGHT, g.direction);  // down, then right: the pad and keys together
}

TEST_F(KeyboardTest, EscapeHandsOverAtOnceFromEveryState)
{
    auto escape = [] { push_key(SDL_KEYDOWN, SDLK_ESCAPE); };
    struct {
        const char *state;
        std::function<void(struct game *)> run;
        size_t sleeps;      // before Escape is polled
    } cases[] = {
        { "play", [&](struct game *g) { escape(); play(g); }, 1 },
        { "pause", [&](struct game *g) {
              fake::held = { BTN_SELECT };
              push_button_down(BTN_SELECT);
              escape();
              play(g);
          }, 1 },
        // After a crash a quit only skips the score screen; Escape leaves.
        { "game-over wait", [&](struct game *g) { escape(); end_after_collision(g); }, 0 },
        { "the wait after a quit", [&](struct game *g) {
              push_event(SDL_QUIT);
              escape();
              end_after_collision(g);
          }, 0 },
        { "final wait", [&](struct game *g) { escape(); end_with_score(g); }, 0 },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.state);
        fake::delays.clear();
        fake::execs.clear();
        fake::held.clear();
        g.end_mode = END_CONFIRM;
        fake::on_delay = [] {
            if (fake::delays.size() > 3) {
                throw std::runtime_error("Escape did not leave");
            }
        };
        EXPECT_THROW(c.run(&g), handed_over);
        EXPECT_EQ(1u, fake::execs.size());
        EXPECT_EQ(c.sleeps, fake::delays.size());
    }
}

}
