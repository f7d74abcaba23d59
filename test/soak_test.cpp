// A soak on the virtual clock: seeded random streams of button-downs with
// any buttons held, releases, keys, quits and empty polls, through the real
// frame, controls, pause and game end, game after game, with the game's
// rules checked after every frame against a model of the field kept here.
//
// SOAK_SEEDS=a,b,... and SOAK_FRAMES=n (frames per seed) choose the run; a
// failure prints the command that replays its seed alone.
#include "harness.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <stdexcept>
#include <sstream>

#include "draw.h"

namespace {

const char *const MARKER[5] = { "#####", ".###.", "..#..", ".###.", "#####" };
const int STEP[4][2] = { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } };
const SDLKey MAPPED_KEYS[] = { SDLK_UP, SDLK_LEFT, SDLK_DOWN, SDLK_RIGHT, SDLK_RETURN,
                               SDLK_KP_ENTER, SDLK_SPACE };

std::vector<unsigned> seeds_to_run()
{
    std::vector<unsigned> seeds;
    if (const char *list = getenv("SOAK_SEEDS")) {
        std::stringstream in(list);
        for (std::string s; std::getline(in, s, ',');) {
            seeds.push_back((unsigned)strtoul(s.c_str(), NULL, 10));
        }
        return seeds;
    }
    for (unsigned s = 1; s <= 16; s++) {
        seeds.push_back(s);
    }
    return seeds;
}

long frames_per_seed()
{
    const char *n = getenv("SOAK_FRAMES");
    return n ? atol(n) : 65000;
}

int queued_events()
{
    SDL_Event events[256];
    SDL_PumpEvents();
    return SDL_PeepEvents(events, 256, SDL_PEEKEVENT, SDL_ALLEVENTS);
}

class Soak : public GameTest {
protected:
    std::mt19937 rng;
    SDL_Surface *model = NULL;      // what the field must look like
    long frames = 0;                // frames this seed has played
    long games = 0;
    int depth = 0;

    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    void TearDown() override
    {
        SDL_FreeSurface(model);
        model = NULL;
        GameTest::TearDown();
    }

    // Holds a random set of buttons and keys: directions now and then,
    // Select and Start rarely, so that games last and pauses happen.
    void hold_random(double start, double select)
    {
        fake::held.clear();
        memset(fake::keys, 0, sizeof fake::keys);
        const int directions[] = { BTN_UP, BTN_LEFT, BTN_DOWN, BTN_RIGHT };
        for (int b : directions) {
            if (chance(0.06)) {
                fake::held.insert(b);
            }
            if (chance(0.02)) {
                fake::keys[MAPPED_KEYS[pick(4)]] = 1;
            }
        }
        if (chance(start)) {
            fake::held.insert(BTN_START);
        }
        if (chance(select)) {
            chance(0.5) ? (void)fake::held.insert(BTN_SELECT) : (void)(fake::keys[SDLK_SPACE] = 1);
        }
        for (int b = 10; b < 19; b++) {
            if (chance(0.1)) {
                fake::held.insert(b);       // buttons the game does not use
            }
        }
    }

    // One event of any kind the desktop or the pad can send.
    void push_random(double start, double select, double quit)
    {
        int kind = pick(100);
        if (chance(quit)) {
            push_event(SDL_QUIT);
        } else if (kind < 40) {
            hold_random(start, select);
            push_button_down(pick(19));
        } else if (kind < 55) {
            push_event(SDL_JOYBUTTONUP);
        } else if (kind < 65) {
            hold_random(start, select);
            push_key(SDL_KEYDOWN, MAPPED_KEYS[pick(7)]);
        } else if (kind < 75) {
            push_key(SDL_KEYDOWN, (SDLKey)(SDLK_a + pick(26)));
        } else if (kind < 90) {
            push_key(SDL_KEYUP, MAPPED_KEYS[pick(7)]);
        } else {
            push_event(SDL_MOUSEMOTION);
        }
    }

    void model_pixel(int x, int y, Uint32 colour)
    {
        SDL_Rect r = rect(x, y, 1, 1);
        SDL_FillRect(model, &r, colour);
    }

    void model_marker(int cx, int cy)
    {
        for (int row = 0; row < 5; row++) {
            for (int col = 0; col < 5; col++) {
                if (MARKER[row][col] == '#') {
                    model_pixel(cx - 2 + col, cy - 2 + row, white);
                }
            }
        }
    }

    // Every pixel white or black, and white exactly where the model says:
    // the marker, the trail and the head.
    ::testing::AssertionResult field_matches()
    {
        size_t row = (size_t)SCREEN_W * screen->format->BytesPerPixel;
        for (int y = 0; y < SCREEN_H; y++) {
            const Uint8 *a = (const Uint8 *)screen->pixels + y * screen->pitch;
            const Uint8 *b = (const Uint8 *)model->pixels + y * model->pitch;
            if (memcmp(a, b, row) != 0) {
                for (int x = 0; x < SCREEN_W; x++) {
                    Uint32 got = get_pixel(x, y);
                    Uint32 want = pixel_of(model, x, y);
                    if (got != want) {
                        return ::testing::AssertionFailure()
                            << "pixel " << x << "," << y << " is " << got << ", not " << want
                            << (got != white && got != black ? " (neither white nor black)" : "");
                    }
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    void new_soak_game()
    {
        SDL_FreeSurface(digit_sheet);
        digit_sheet = NULL;
        fake::reset();
        fake::clock_seconds = 1767225600 + games * 7919 + rng();
        fake::video_depth = depth;
        fake::now = (Uint32)rng();      // anywhere on the clock, its wrap included
        memset(&g, 0xa5, sizeof g);
        ASSERT_EQ(0, start_up(&g));
        if (chance(0.2)) {
            g.score = 0xffffffffu - (Uint32)pick(3000);     // wraps during the game
        }
        SDL_FreeSurface(model);
        model = SDL_ConvertSurface(screen, screen->format, SDL_SWSURFACE);
        SDL_FillRect(model, NULL, black);
        model_marker(g.target_x, g.target_y);
        ASSERT_TRUE(field_matches()) << "at the start";
        games++;
    }

    // One frame, checked.  Returns false when the game has ended.
    bool checked_frame()
    {
        struct game before = g;
        // A burst now and then; otherwise one event or none a frame.
        if (chance(0.02)) {
            for (int n = pick(6); n > 0; n--) {
                push_random(0.002, 0.01, 0.00005);
            }
        } else if (chance(0.5)) {
            push_random(0.002, 0.01, 0.00005);
        }
        int queued = queued_events();
        int polls = fake::polls;
        size_t delays = fake::delays.size();
        // The pause sleeps WAIT_MS after each poll; script the player there.
        fake::on_delay = [this] {
            if (fake::delays.back() == WAIT_MS && chance(0.5)) {
                push_random(0.05, 0.3, 0.0005);
            }
        };

        int x = (before.head_x + STEP[before.direction][0] + SCREEN_W) % SCREEN_W;
        int y = (before.head_y + STEP[before.direction][1] + SCREEN_H) % SCREEN_H;
        bool was_white = pixel_of(model, x, y) == white;
        bool on_target = abs(x - before.target_x) <= 2 && abs(y - before.target_y) <= 2;

        enum frame_result result;
        try {
            result = play_frame(&g);
        } catch (handed_over &) {
            // A quit, in play or in the pause.
            EXPECT_EQ(1u, fake::execs.size());
            return false;
        }
        frames++;
        EXPECT_TRUE(fake::execs.empty()) << "handed over without saying so";

        EXPECT_EQ(x, g.head_x);
        EXPECT_EQ(y, g.head_y);
        if (was_white && !on_target) {
            EXPECT_EQ(FRAME_COLLISION, result);
            EXPECT_EQ(before.score, g.score) << "a collision scored";
            EXPECT_EQ(polls, fake::polls) << "a collision polled";
            EXPECT_TRUE(field_matches()) << "after the collision";
            return finish_game(result);
        }
        EXPECT_NE(FRAME_COLLISION, result);
        if (was_white) {
            EXPECT_EQ(before.score + TARGET_POINTS + 1, g.score) << "reaching a target";
            SDL_Rect wiped = rect(before.target_x - CLEAR_HALF, before.target_y - CLEAR_HALF,
                                  2 * CLEAR_HALF + 1, 2 * CLEAR_HALF + 1);
            SDL_FillRect(model, &wiped, black);
            model_marker(g.target_x, g.target_y);
        } else {
            EXPECT_EQ(before.score + 1, g.score);
            EXPECT_EQ(before.target_x, g.target_x);
            EXPECT_EQ(before.target_y, g.target_y);
        }
        model_pixel(x, y, white);
        EXPECT_TRUE(g.target_x >= 3 && g.target_x <= 314 && g.target_y >= 3 && g.target_y <= 234)
            << "target at " << g.target_x << "," << g.target_y;
        EXPECT_TRUE(field_matches()) << "after frame " << frames;

        // One event a frame; the pause, if there was one, one per WAIT_MS.
        int pause_sleeps = 0;
        for (size_t i = delays + 1; i < fake::delays.size(); i++) {
            EXPECT_EQ(WAIT_MS, fake::delays[i]);
            pause_sleeps++;
        }
        EXPECT_EQ(1 + pause_sleeps, fake::polls - polls);
        if (pause_sleeps == 0) {
            EXPECT_EQ(queued > 0 ? queued - 1 : 0, queued_events()) << "not one event a frame";
        }
        if (result == FRAME_SCORE_NOW) {
            return finish_game(result);
        }
        return !HasFailure();
    }

    // The waits after play, then the hand-over, exactly once.
    bool finish_game(enum frame_result result)
    {
        fake::on_delay = [this] {
            if (chance(0.5)) {
                push_random(0.1, 0.1, 0.1);
            }
        };
        try {
            if (result == FRAME_COLLISION) {
                end_after_collision(&g);
            } else {
                end_with_score(&g);
            }
            ADD_FAILURE() << "the game ended without handing over";
        } catch (handed_over &) {
        }
        EXPECT_EQ(1u, fake::execs.size());
        return false;
    }

    void soak(unsigned seed)
    {
        rng.seed(seed);
        const int depths[] = { 0, 8, 16, 24, 32 };
        depth = depths[seed % 5];
        frames = 0;
        while (frames < frames_per_seed() && !HasFailure()) {
            ASSERT_NO_FATAL_FAILURE(new_soak_game());
            while (checked_frame()) {
            }
            SDL_Event left[256];
            while (SDL_PeepEvents(left, 256, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
            }
        }
    }
};

TEST_F(Soak, TheGameKeepsItsRulesFrameAfterFrame)
{
    long total = 0, all_games = 0;
    for (unsigned seed : seeds_to_run()) {
        try {
            soak(seed);
        } catch (std::exception &e) {
            ADD_FAILURE() << e.what();
        }
        total += frames;
        all_games += games;
        if (HasFailure()) {
            ADD_FAILURE() << "seed " << seed << " failed after " << frames << " frames; replay it with\n"
                          << "  SOAK_SEEDS=" << seed << " SDL_VIDEODRIVER=dummy build/test/soak_tests";
            return;
        }
        games = 0;
    }
    RecordProperty("frames", std::to_string(total));
    RecordProperty("games", std::to_string(all_games));
    printf("soak: %ld frames in %ld games over %zu seeds\n", total, all_games, seeds_to_run().size());
}

}
