// Floods: SDL's event queue filled to its limit with releases and keys,
// worked off by the play loop, the pause and the waits after play.
#include "harness.h"

#include <string.h>

namespace {

class FloodTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        limit = queue_limit();
        RecordProperty("queue_limit", std::to_string(limit));
    }

    // How many events SDL's queue holds: filled until SDL refuses one,
    // then emptied again.
    static int queue_limit()
    {
        SDL_Init(SDL_INIT_VIDEO);
        int n = 0;
        while (n < 1000000 && push_flood_event(n) == 0) {
            n++;
        }
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
        }
        return n;
    }

    // Events that lead nowhere: releases, and keys that stand for no button
    // or are let go.
    static int push_flood_event(int n)
    {
        SDL_Event e;
        memset(&e, 0, sizeof e);
        switch (n % 3) {
        case 0:
            e.type = SDL_JOYBUTTONUP;
            e.jbutton.button = (Uint8)(n % 19);
            break;
        case 1:
            e.type = SDL_KEYUP;
            e.key.keysym.sym = n % 2 ? SDLK_RETURN : SDLK_SPACE;
            break;
        case 2:
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = (SDLKey)(SDLK_a + n % 26);
            break;
        }
        return SDL_PushEvent(&e);
    }

    void flood(int count)
    {
        for (int i = 0; i < count; i++) {
            ASSERT_EQ(0, push_flood_event(i)) << "the queue was full after " << i;
        }
    }

    int limit = 0;
};

TEST_F(FloodTest, PlayTakesOneEventAFrameAtItsPaceUntilTheQuit)
{
    start_at(0, 100, DIR_RIGHT);
    ASSERT_GT(limit, 100);
    ASSERT_NO_FATAL_FAILURE(flood(limit - 1));
    push_event(SDL_QUIT);
    int frames = 0;
    try {
        for (;; frames++) {
            ASSERT_EQ(FRAME_PLAYING, play_frame(&g));
        }
    } catch (handed_over &) {
    }
    EXPECT_EQ(limit - 1, frames);           // the quit came in the last one
    EXPECT_EQ(1u, fake::execs.size());
    EXPECT_EQ((Uint32)limit, g.score);
    EXPECT_EQ(DIR_RIGHT, g.direction);
    // Two steps a deadline all along: the flood costs no pace.
    ASSERT_EQ((size_t)limit, fake::delays.size());
    for (size_t i = 0; i < fake::delays.size(); i++) {
        ASSERT_EQ(i % 2 ? 0u : FRAME_MS, fake::delays[i]) << "frame " << i;
    }
}

TEST_F(FloodTest, ThePauseTakesOneEventEveryWaitUntilSelect)
{
    start_at(0, 100, DIR_RIGHT);
    press({ BTN_SELECT });                  // pauses...
    ASSERT_NO_FATAL_FAILURE(flood(limit - 2));
    push_button_down(BTN_SELECT);           // ...and, last in the full queue, resumes
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    SDL_Event left;
    EXPECT_EQ(0, SDL_PeepEvents(&left, 1, SDL_PEEKEVENT, SDL_ALLEVENTS));
    std::vector<Uint32> want(1, FRAME_MS);
    want.insert(want.end(), limit - 1, WAIT_MS);
    EXPECT_EQ(want, fake::delays);
}

TEST_F(FloodTest, TheWaitsPassOverAFloodWithoutSleeping)
{
    start_at(0, 100, DIR_RIGHT);
    fake::held = { BTN_START };
    ASSERT_NO_FATAL_FAILURE(flood(limit - 1));
    push_button_down(BTN_START);            // leads from the game-over wait to the score
    fake::on_delay = [] { push_event(SDL_QUIT); };
    expect_hand_over(end_after_collision);
    // The one sleep is the final wait's, on an empty queue.
    EXPECT_EQ((std::vector<Uint32>{ WAIT_MS }), fake::delays);

    fake::delays.clear();
    fake::execs.clear();
    fake::on_delay = nullptr;
    ASSERT_NO_FATAL_FAILURE(flood(limit - 1));
    push_event(SDL_QUIT);
    expect_hand_over(end_with_score);
    EXPECT_TRUE(fake::delays.empty());
}

}
