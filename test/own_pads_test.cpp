// Gamepads on a desktop, through the game's own SDL 1.2 over SDL 2, as the
// game reads them: joystick 0's buttons and SDL 1.2's events.  Several pads
// plugged in and out: the one plugged in first steers until it is
// unplugged, then the one plugged in next; a pad plugged in again waits its
// turn; and nothing a pad held as it went stays held.  The pads are SDL 2's
// virtual game controllers (virtual_pads.cpp), the video SDL's headless
// driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include <set>

#include "virtual_pads.h"

namespace {

// SDL 2's game-controller layout, which joystick 0 is numbered in.
const int BACK = 4, START = 6, DPAD_DOWN = 12, DPAD_LEFT = 13;

class OwnSdlPads : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // SDL 2 passes over a pad's presses while no window of the
        // program has the focus, and the headless driver's never has.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK)) << SDL_GetError();
        ASSERT_TRUE(SDL_SetVideoMode(320, 240, 32, SDL_ANYFORMAT) != NULL) << SDL_GetError();
        joystick = SDL_JoystickOpen(0);
        ASSERT_TRUE(joystick != NULL);
    }

    void TearDown() override { SDL_Quit(); }

    // Takes in what happened: the buttons that went down, in SDL 1.2's events.
    std::set<int> pump()
    {
        std::set<int> down;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_JOYBUTTONDOWN) {
                down.insert(e.jbutton.button);
            }
        }
        return down;
    }

    bool held(int button) { return SDL_JoystickGetButton(joystick, button) != 0; }

    // Presses a button and takes it in: whether the game saw it go down.
    bool press(int pad, int button)
    {
        virtual_pad_button(pad, button, 1);
        return pump().count(button) != 0 && held(button);
    }

    void let_go(int pad, int button)
    {
        virtual_pad_button(pad, button, 0);
        pump();
    }

    SDL_Joystick *joystick = NULL;
};

TEST_F(OwnSdlPads, TheFirstPluggedInSteersUntilItIsUnpluggedThenTheNext)
{
    int first = virtual_pad_plug();
    pump();
    int second = virtual_pad_plug();
    pump();
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);

    EXPECT_TRUE(press(first, DPAD_DOWN)) << "the first pad plugged in does not steer";
    EXPECT_FALSE(press(second, START)) << "the second pad steers beside the first";
    let_go(second, START);
    EXPECT_FALSE(held(START));

    // Unplugged with its d-pad held: nothing stays held, and the other takes over.
    virtual_pad_unplug(first);
    pump();
    EXPECT_FALSE(held(DPAD_DOWN)) << "the unplugged pad's button stays held";
    EXPECT_TRUE(press(second, BACK)) << "the other pad does not take over";
    let_go(second, BACK);

    // Plugged in again: it waits while the other steers.
    int again = virtual_pad_plug();
    pump();
    ASSERT_GE(again, 0);
    EXPECT_FALSE(held(DPAD_DOWN)) << "the pad plugged in again brought its old button back";
    EXPECT_FALSE(press(again, DPAD_LEFT)) << "the pad plugged in again steers beside the other";
    let_go(again, DPAD_LEFT);

    // The other unplugged: the one plugged in again steers.
    virtual_pad_unplug(second);
    pump();
    EXPECT_TRUE(press(again, DPAD_LEFT)) << "the pad plugged in again does not take over";
    let_go(again, DPAD_LEFT);
    EXPECT_FALSE(held(DPAD_LEFT));
}

TEST_F(OwnSdlPads, APadThatDoesNotSteerComesAndGoesUnnoticed)
{
    int steering = virtual_pad_plug();
    pump();
    ASSERT_TRUE(press(steering, DPAD_DOWN));
    int other = virtual_pad_plug();
    pump();
    virtual_pad_button(other, START, 1);
    EXPECT_TRUE(pump().empty()) << "the other pad's press reached the game";
    virtual_pad_unplug(other);
    std::set<int> down = pump();
    EXPECT_TRUE(down.empty()) << "a button went down as the other pad went";
    EXPECT_TRUE(held(DPAD_DOWN)) << "the steering pad's held d-pad was let go of as the other went";
    EXPECT_FALSE(held(START));
    let_go(steering, DPAD_DOWN);
    EXPECT_TRUE(press(steering, DPAD_LEFT)) << "the steering pad no longer steers";
}

TEST_F(OwnSdlPads, APadUnpluggedHoldingAButtonAndPluggedInAgainHoldsNothing)
{
    int pad = virtual_pad_plug();
    pump();
    ASSERT_TRUE(press(pad, START));
    virtual_pad_unplug(pad);
    pump();
    EXPECT_FALSE(held(START)) << "Start stays held after the pad went";

    int again = virtual_pad_plug();
    std::set<int> down = pump();
    EXPECT_TRUE(down.empty()) << "a button went down as the pad came back";
    EXPECT_FALSE(held(START));
    EXPECT_TRUE(press(again, BACK)) << "the pad plugged in again does not steer";
}

}  // namespace
