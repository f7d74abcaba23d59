// A desktop gamepad read as the handheld's pad (pad_gamepad.cpp and
// gamepad_desktop.cpp), numbered in SDL 2's game-controller layout (by the
// game's own SDL over SDL 2, and by sdl12-compat's game-controller mode) and
// as classic SDL 1.2 numbers one: which of its controls hold which of the
// handheld's buttons, its d-pad and stick turned into button-downs, and the
// game played with it.
#include "harness.h"

#include "draw.h"
#include "input.h"

namespace {

struct pad_shape {
    const char *name;
    int buttons, hats, axes;
    int select, start;          // the pad's own numbers; -1: none is read
    bool dpad_on_buttons;       // 11 up, 12 down, 13 left, 14 right
};

// SDL 2's game-controller layout: the game's own SDL over SDL 2 sends an
// event for every change, sdl12-compat 1.2.60 none.
const pad_shape OWN = { "SDL 2's controllers, through the game's own SDL", 21, 0, 6, 4, 6, true };
const pad_shape CONTROLLER = { "sdl12-compat's game-controller layout", 22, 0, 7, 4, 6, true };
// Classic SDL 1.2 numbers a pad's buttons as its driver does: none is
// taken for Start or Select, whatever the count.
const pad_shape XBOX = { "an Xbox pad on classic SDL", 11, 1, 8, -1, -1, false };

const pad_shape SHAPES[] = {
    OWN,
    CONTROLLER,
    XBOX,
    { "a DualShock 4 on classic SDL", 13, 1, 6, -1, -1, false },
    { "a plain USB pad of 12 buttons on classic SDL", 12, 0, 2, -1, -1, false },
    { "a pad of two buttons", 2, 1, 2, -1, -1, false },
    // As many buttons as the controller layout, but a hat: classic SDL's.
    { "a pad with a hat and 22 buttons on classic SDL", 22, 1, 6, -1, -1, false },
};

void use_pad(const pad_shape &p)
{
    fake::buttons = p.buttons;
    fake::hats = p.hats;
    fake::axis_count = p.axes;
}

class PadTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        start_at(100, 100, DIR_LEFT);
        use_pad(XBOX);
    }

    // The handheld's buttons the pad holds now.
    std::set<int> held()
    {
        std::set<int> buttons;
        for (int b : { BTN_UP, BTN_LEFT, BTN_DOWN, BTN_RIGHT, BTN_START, BTN_SELECT }) {
            if (button_held(b)) {
                buttons.insert(b);
            }
        }
        return buttons;
    }

    // The next event the game would see.
    SDL_Event next()
    {
        SDL_Event e;
        memset(&e, 0, sizeof e);
        if (!poll_input(&e)) {
            e.type = SDL_NOEVENT;
        }
        return e;
    }
};

TEST_F(PadTest, EachButtonHoldsWhatThePadsLayoutSays)
{
    for (const pad_shape &p : SHAPES) {
        SCOPED_TRACE(p.name);
        use_pad(p);
        for (int b = 0; b < p.buttons; b++) {
            SCOPED_TRACE(b);
            fake::held = { b };
            std::set<int> want;
            if (b == p.start) {
                want = { BTN_START };
            } else if (b == p.select) {
                want = { BTN_SELECT };
            } else if (p.dpad_on_buttons && b >= 11 && b <= 14) {
                const int dpad[] = { BTN_UP, BTN_DOWN, BTN_LEFT, BTN_RIGHT };
                want = { dpad[b - 11] };
            }
            EXPECT_EQ(want, held());
        }
    }
}

TEST_F(PadTest, TheHatAndTheStickPastItsDeadZoneHoldTheDirections)
{
    struct {
        Uint8 hat;
        Sint16 x, y;
        std::set<int> want;
    } cases[] = {
        { SDL_HAT_CENTERED, 0, 0, {} },
        { SDL_HAT_UP, 0, 0, { BTN_UP } },
        { SDL_HAT_DOWN, 0, 0, { BTN_DOWN } },
        { SDL_HAT_LEFT, 0, 0, { BTN_LEFT } },
        { SDL_HAT_RIGHT, 0, 0, { BTN_RIGHT } },
        { SDL_HAT_RIGHTDOWN, 0, 0, { BTN_RIGHT, BTN_DOWN } },
        { SDL_HAT_CENTERED, -10000, 10000, {} },            // inside the dead zone
        { SDL_HAT_CENTERED, -10001, 0, { BTN_LEFT } },
        { SDL_HAT_CENTERED, 32767, 0, { BTN_RIGHT } },
        { SDL_HAT_CENTERED, 0, -32768, { BTN_UP } },
        { SDL_HAT_CENTERED, 0, 20000, { BTN_DOWN } },
        { SDL_HAT_CENTERED, 25000, -25000, { BTN_RIGHT, BTN_UP } },
        { SDL_HAT_UP, 0, 30000, { BTN_UP, BTN_DOWN } },     // both: the rules pick
    };
    for (const pad_shape &p : { XBOX, OWN, SHAPES[6] }) {
        SCOPED_TRACE(p.name);
        use_pad(p);
        // Nothing held on its buttons: only the hat and the stick.
        fake::held.clear();
        for (auto &c : cases) {
            if (p.hats == 0 && c.hat != SDL_HAT_CENTERED) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "hat " << (int)c.hat << ", stick " << c.x << "," << c.y);
            fake::hat = c.hat;
            fake::axes[0] = c.x;
            fake::axes[1] = c.y;
            EXPECT_EQ(c.want, held());
        }
    }
    // A plain pad's d-pad is its first two axes.
    use_pad({ "a plain pad", 10, 0, 2, -1, -1, false });
    fake::hat = SDL_HAT_CENTERED;
    fake::axes[0] = -32768;
    fake::axes[1] = 0;
    EXPECT_EQ(std::set<int>{ BTN_LEFT }, held());
}

TEST_F(PadTest, AMotionArrivesAsAButtonDownOnlyWhenItHoldsANewDirection)
{
    push_hat(SDL_HAT_DOWN);
    SDL_Event e = next();
    ASSERT_EQ(SDL_JOYBUTTONDOWN, e.type);
    EXPECT_EQ(BTN_DOWN, e.jbutton.button);
    EXPECT_EQ(0, e.jbutton.which);

    // Let go, a stick nudged inside its dead zone, then a button: only the button comes.
    push_hat(SDL_HAT_CENTERED);
    push_axis(0, 3000);
    push_button_down(0);
    e = next();
    EXPECT_EQ(SDL_JOYBUTTONDOWN, e.type);
    EXPECT_EQ(0, e.jbutton.button);

    push_axis(1, -30000);
    e = next();
    ASSERT_EQ(SDL_JOYBUTTONDOWN, e.type);
    EXPECT_EQ(BTN_UP, e.jbutton.button);
    push_axis(1, -31000);      // still up: nothing new
    EXPECT_EQ(SDL_NOEVENT, next().type);
    push_axis(0, 31000);       // up and now right
    e = next();
    ASSERT_EQ(SDL_JOYBUTTONDOWN, e.type);
    EXPECT_EQ(BTN_RIGHT, e.jbutton.button);

    // Other motions (a trigger's axis) pass over too.
    push_axis(5, 32767);
    EXPECT_EQ(SDL_NOEVENT, next().type);
}

// A stick's small movements that hold nothing new are passed over, a whole
// queue of them if need be: a key queued behind them is handled in the
// same frame, and a pad's button-down too.
TEST_F(PadTest, AFloodOfStickMovementsDoesNotDelayAPress)
{
    for (int i = 0; i < 120; i++) {
        push_axis(0, (Sint16)(i % 2 ? 2000 : -2000));
    }
    fake::keys[SDLK_RETURN] = 1;
    push_key(SDL_KEYDOWN, SDLK_RETURN);
    EXPECT_EQ(FRAME_SCORE_NOW, play_frame(&g)) << "the key waited behind the flood";
    EXPECT_EQ(1u, g.score);
    fake::keys[SDLK_RETURN] = 0;
    push_key(SDL_KEYUP, SDLK_RETURN);
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g)) << "Return let go of";

    use_pad(OWN);
    for (int i = 0; i < 120; i++) {
        push_axis(1, (Sint16)(i % 2 ? 2000 : -2000));
    }
    fake::held = { 12 };
    push_button_down(12);
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(DIR_DOWN, g.direction) << "the d-pad waited behind the flood";
}

TEST_F(PadTest, ThePadSteersPausesResumesAndEndsTheGame)
{
    use_pad(OWN);
    fake::held = { 12 };                                // the d-pad's down
    push_button_down(12);
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(DIR_DOWN, g.direction);
    fake::held.clear();
    push_event(SDL_JOYBUTTONUP);
    play_frame(&g);

    fake::delays.clear();
    fake::held = { OWN.select };
    push_button_down(OWN.select);
    int white_before = -1;
    on_sleeps({
        [] {},                                          // the frame's own wait
        [&] {
            white_before = count_pixels(white);
            fake::held = { 13 };                        // the d-pad's left: not heard in the pause
            push_button_down(13);
        },
        [&] {
            fake::held.clear();
            push_event(SDL_JOYBUTTONUP);
        },
        [&] {
            fake::held = { OWN.select };                // Back again: play on
            push_button_down(OWN.select);
        },
        [] {},                                          // the pause's last wait
    });
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(white_before, count_pixels(white));
    EXPECT_EQ(DIR_DOWN, g.direction);
    fake::on_delay = nullptr;

    fake::held = { OWN.start };
    push_button_down(OWN.start);
    EXPECT_EQ(FRAME_SCORE_NOW, play_frame(&g));
}

// On classic SDL a pad steers and does no more: its buttons, Start and
// Select where they might be among them, leave the game playing.
TEST_F(PadTest, OnClassicSdlThePadsButtonsNeitherPauseNorEnd)
{
    for (const pad_shape &p : { XBOX, SHAPES[6] }) {
        SCOPED_TRACE(p.name);
        use_pad(p);
        for (int b = 0; b < p.buttons; b++) {
            fake::held = { b };
            push_button_down(b);
            fake::delays.clear();
            EXPECT_EQ(FRAME_PLAYING, play_frame(&g)) << "button " << b;
            EXPECT_EQ(1u, fake::delays.size()) << "button " << b << " paused the game";
        }
        fake::held.clear();
    }
}

// sdl12-compat 1.2.60 sends no joystick event in its game-controller mode:
// a press shows only in what the pad holds.
TEST_F(PadTest, WithoutEventsAPressIsSeenInWhatThePadHolds)
{
    use_pad(CONTROLLER);
    fake::held = { 12 };                                // the d-pad's down
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(DIR_DOWN, g.direction);
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));           // still held: no second press
    fake::held.clear();
    play_frame(&g);

    fake::delays.clear();
    fake::held = { CONTROLLER.select };                 // Back pauses...
    on_sleeps({
        [] {},                                          // the frame's own wait
        [] {},                                          // still held: the pause stays
        [] { fake::held.clear(); },
        [] { fake::held = { CONTROLLER.select }; },     // ...and Back again plays on
        [] {},
    });
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(5u, fake::delays.size());
    fake::on_delay = nullptr;

    fake::held = { CONTROLLER.start };
    EXPECT_EQ(FRAME_SCORE_NOW, play_frame(&g));
}

// Where SDL sends the press as well, it reaches the game once.
TEST_F(PadTest, APressSentAsAnEventIsNotSeenASecondTime)
{
    use_pad(OWN);
    fake::held = { OWN.select };
    push_button_down(OWN.select);
    fake::delays.clear();
    on_sleeps({
        [] {},                                          // the frame's own wait
        [] {},                                          // Back still held: no second press
        [] {
            fake::held.clear();
            push_event(SDL_JOYBUTTONUP);
        },
        [] {
            fake::held = { OWN.select };
            push_button_down(OWN.select);
        },
        [] {},
    });
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(5u, fake::delays.size()) << "the pause ended early, or late";
    fake::on_delay = nullptr;
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));           // Back still held: not paused again
    EXPECT_EQ(1u, fake::delays.size() - 5);
}

TEST_F(PadTest, APadUnpluggedMidGameLeavesTheKeyboardPlaying)
{
    use_pad(OWN);
    fake::held = { OWN.start, 14 };
    // Gone: SDL reports nothing of it any more.
    use_pad({ "nothing", 0, 0, 0, -1, -1, false });
    EXPECT_EQ(std::set<int>{}, held());
    push_axis(0, 0);
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(DIR_LEFT, g.direction);
    fake::held.clear();

    fake::keys[SDLK_DOWN] = 1;
    push_key(SDL_KEYDOWN, SDLK_DOWN);
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(DIR_DOWN, g.direction);
    fake::keys[SDLK_DOWN] = 0;
    fake::keys[SDLK_RETURN] = 1;
    push_key(SDL_KEYDOWN, SDLK_RETURN);
    EXPECT_EQ(FRAME_SCORE_NOW, play_frame(&g));
}

TEST_F(PadTest, WithoutAPadNothingIsHeld)
{
    joystick = NULL;
    fake::held = { 0, 4, 6, 7, 11 };
    fake::hat = SDL_HAT_UP;
    EXPECT_EQ(std::set<int>{}, held());
}

}
