// The paced play loop: movement, targets, collisions, events and pacing.
#include "harness.h"

#include "draw.h"

namespace {

// Sets the clock and the deadline by hand before each call. Ahead of the deadline frame_wait()
// returns the milliseconds left, 530 - 505 = 25, and at or past it returns 0 and re-arms 30 ms on
// from the clock.
TEST(FrameWait, ArmsThenAlternatesAndMovesTheDeadlineOnlyWhenReached)
{
    fake::reset();
    // An unsigned clock is never below 0, so a deadline of 0 counts as reached and the first call
    // arms it.
    next_frame_tick = 0;
    fake::now = 500;
    EXPECT_EQ(0u, frame_wait());            // start-up arms the deadline
    EXPECT_EQ(530u, next_frame_tick);
    fake::now = 505;
    EXPECT_EQ(25u, frame_wait());
    EXPECT_EQ(530u, next_frame_tick);       // a wait leaves it where it is
    fake::now = 529;
    EXPECT_EQ(1u, frame_wait());
    fake::now = 530;
    EXPECT_EQ(0u, frame_wait());            // reached: re-armed from now
    EXPECT_EQ(560u, next_frame_tick);
    // 40 ms past the deadline of 560: the next one is 600 + 30, not 560 + 30, so lateness is
    // dropped instead of being carried over.
    fake::now = 600;
    EXPECT_EQ(0u, frame_wait());            // late frames are not made up for
    EXPECT_EQ(630u, next_frame_tick);
}

TEST(FrameWait, ComparesTheDeadlineUnsignedAcrossTheClocksHighBitAndWrap)
{
    // Each row is one call. In the first, 0x80000005 - 0x7ffffff0 = 21 ms are left and the
    // deadline stays; in the second the two are swapped, so it is passed and becomes 0x80000005 +
    // 30 = 0x80000023. In the third the re-armed deadline itself wraps: 0xfffffff0 + 30 is 0x0e in
    // 32 bits.
    struct {
        Uint32 deadline, now, want_wait, want_deadline;
    } cases[] = {
        // Past 2^31 a signed comparison would take the deadline for passed.
        { 0x80000005u, 0x7ffffff0u, 21, 0x80000005u },
        { 0x7ffffff0u, 0x80000005u, 0, 0x80000023u },
        // After the counter wraps (49.7 days) the deadline counts as passed
        // once: one frame goes without its wait, and pacing goes on.
        { 0x0000000au, 0xfffffff0u, 0, 0x0000000eu },
        { 0xfffffffau, 0xfffffff0u, 10, 0xfffffffau },
    };
    for (auto &c : cases) {
        fake::reset();
        next_frame_tick = c.deadline;
        fake::now = c.now;
        EXPECT_EQ(c.want_wait, frame_wait()) << std::hex << c.deadline << " at " << c.now;
        EXPECT_EQ(c.want_deadline, next_frame_tick) << std::hex << c.deadline << " at " << c.now;
    }
}

class PlayTest : public GameTest {};

TEST_F(PlayTest, TheHeadWrapsAtEveryEdge)
{
    struct {
        int x, y, direction, want_x, want_y;
    } cases[] = {
        { 0, 100, DIR_LEFT, 319, 100 },
        { 319, 100, DIR_RIGHT, 0, 100 },
        { 100, 0, DIR_UP, 100, 239 },
        { 100, 239, DIR_DOWN, 100, 0 },
        // The last column and row are reached, not skipped.
        { 318, 100, DIR_RIGHT, 319, 100 },
        { 100, 238, DIR_DOWN, 100, 239 },
        { 1, 100, DIR_LEFT, 0, 100 },
        { 100, 1, DIR_UP, 100, 0 },
        { 10, 20, DIR_LEFT, 9, 20 },
        { 10, 20, DIR_RIGHT, 11, 20 },
        { 10, 20, DIR_UP, 10, 19 },
        { 10, 20, DIR_DOWN, 10, 21 },
    };
    start_at(0, 0, DIR_RIGHT);
    for (auto &c : cases) {
        // The cases share pixels: the first paints 319,100, where the fifth lands. Left white, it
        // would end that frame as a collision. The fill wipes the marker too, so no case can score
        // a target.
        SDL_FillRect(screen, NULL, black);
        g.head_x = c.x;
        g.head_y = c.y;
        g.direction = c.direction;
        EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
        EXPECT_EQ(c.want_x, g.head_x) << "from " << c.x << "," << c.y << " heading " << c.direction;
        EXPECT_EQ(c.want_y, g.head_y) << "from " << c.x << "," << c.y << " heading " << c.direction;
        EXPECT_EQ(white, get_pixel(c.want_x, c.want_y));
    }
}

TEST_F(PlayTest, AFreeStepPaintsOnlyTheHeadAndScoresOne)
{
    start_at(50, 60, DIR_DOWN);
    int white_before = count_pixels(white);
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(white, get_pixel(50, 61));
    EXPECT_EQ(black, get_pixel(50, 60));    // where the head was: never painted
    EXPECT_EQ(white_before + 1, count_pixels(white));
    EXPECT_EQ(1u, g.score);
    ASSERT_EQ(1u, fake::updates.size());
    EXPECT_TRUE(same_rect(rect(50, 61, 1, 1), fake::updates[0]));
}

TEST_F(PlayTest, AFrameLooksAndPaintsUnderTheLockRule)
{
    // The marker's box reaches two pixels from its centre, so its top row is 62: the first step,
    // to 61, is free and the second lands on the marker.
    start_at(50, 60, DIR_DOWN, 50, 64);
    // As the handheld's hardware screen: SDL_MUSTLOCK holds.
    screen->flags |= SDL_HWSURFACE;
    fake::hardware_screen_locks = true;
    ASSERT_TRUE(SDL_MUSTLOCK(screen));
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));   // a free step: look, paint
    EXPECT_EQ(2, fake::locks);
    EXPECT_EQ(2, fake::unlocks);
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));   // onto the marker: look, new marker, paint
    // The free step scored 1 and the step onto the marker 1001. That second frame locks three
    // times, which brings the count from 2 to 5.
    EXPECT_EQ(1001u + 1u, g.score);
    EXPECT_EQ(5, fake::locks);
    EXPECT_EQ(5, fake::unlocks);
    screen->flags &= ~SDL_HWSURFACE;
}

TEST_F(PlayTest, HittingTheTrailEndsTheFrameWithNothingMore)
{
    start_at(50, 60, DIR_RIGHT);
    put_pixel(51, 60, white);
    g.score = 7;
    // Queued so that the end of the test can tell whether the colliding frame polled for events:
    // it must stop before it scores, paints, waits or polls.
    push_event(SDL_QUIT);
    EXPECT_EQ(FRAME_COLLISION, play_frame(&g));
    EXPECT_EQ(7u, g.score);
    EXPECT_TRUE(fake::updates.empty());
    EXPECT_TRUE(fake::delays.empty());
    // With NULL, SDL_PollEvent only tells whether an event is pending and leaves it queued.
    EXPECT_EQ(1, SDL_PollEvent(NULL));      // the queue was not touched
}

TEST_F(PlayTest, ReachingATargetNearTheCornerWipesTheClippedSquare)
{
    start_at(0, 1, DIR_RIGHT, 3, 3);        // steps onto the marker's top row
    put_pixel(10, 10, white);               // trail inside the square...
    put_pixel(19, 19, white);
    put_pixel(20, 20, white);               // ...and just outside it
    put_pixel(0, 19, white);
    srand(99);
    // Draws the new target as the game is expected to, x before y, and then seeds again so that
    // the frame gets the same numbers. Another rand() call in the frame ahead of these, or y drawn
    // first, would break the match. With x from 3 to 314 and y from 3 to 234, the 5 by 5 marker
    // stays on the screen.
    int want_x = rand() % (SCREEN_W - 8) + 3;
    int want_y = rand() % (SCREEN_H - 8) + 3;
    srand(99);
    fake::updates.clear();

    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));

    EXPECT_EQ(1001u, g.score);
    EXPECT_EQ(want_x, g.target_x);
    EXPECT_EQ(want_y, g.target_y);
    // The order matters: wipe, new marker, head. The head at 1,1 lies inside the wiped square, so
    // painting it before the wipe would lose it.
    ASSERT_EQ(3u, fake::updates.size());
    EXPECT_TRUE(same_rect(rect(0, 0, 20, 20), fake::updates[0]));
    EXPECT_TRUE(same_rect(rect(want_x - 2, want_y - 2, 5, 5), fake::updates[1]));
    EXPECT_TRUE(same_rect(rect(1, 1, 1, 1), fake::updates[2]));
    EXPECT_EQ(white, get_pixel(20, 20));
    for (int y = 0; y < 20; y++) {
        for (int x = 0; x < 20; x++) {
            // The new marker may fall inside the wiped square, so its box is left out of the
            // check, as is the head's pixel.
            bool new_marker = x >= want_x - 2 && x <= want_x + 2 && y >= want_y - 2 && y <= want_y + 2;
            if (!new_marker && !(x == 1 && y == 1)) {
                ASSERT_EQ(black, get_pixel(x, y)) << x << "," << y;
            }
        }
    }
}

TEST_F(PlayTest, TrailInsideTheMarkersBoxCountsAsTheTarget)
{
    // (x-1, y) is not part of the hourglass: only trail makes it white.
    start_at(97, 100, DIR_RIGHT, 100, 100);
    put_pixel(98, 100, white);
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(1001u, g.score);
}

// The pixel landed on is white in every row, so only its place decides: up to two pixels from the
// target's centre on both axes scores, three on either is a collision.
TEST_F(PlayTest, OnlyWhitePixelsInsideTheMarkersBoxCountAsTheTarget)
{
    struct {
        int x, y;
        enum frame_result want;
    } landings[] = {
        { 98, 100, FRAME_PLAYING }, { 97, 100, FRAME_COLLISION },
        { 102, 100, FRAME_PLAYING }, { 103, 100, FRAME_COLLISION },
        { 100, 98, FRAME_PLAYING }, { 100, 97, FRAME_COLLISION },
        { 100, 102, FRAME_PLAYING }, { 100, 103, FRAME_COLLISION },
        { 98, 98, FRAME_PLAYING }, { 102, 102, FRAME_PLAYING }, { 103, 103, FRAME_COLLISION },
    };
    for (auto &l : landings) {
        start_at(l.x - 1, l.y, DIR_RIGHT, 100, 100);
        put_pixel(l.x, l.y, white);
        EXPECT_EQ(l.want, play_frame(&g)) << "landing on " << l.x << "," << l.y;
        EXPECT_EQ(l.want == FRAME_PLAYING ? 1001u : 0u, g.score) << "landing on " << l.x << "," << l.y;
        stop();
        fake::reset();
        // Back to the unarmed deadline, so that one landing's pacing does not carry over into the
        // next.
        next_frame_tick = 0;
    }
}

// The pixel at 98,100 is in the marker's box, but the hourglass leaves it black. It counts as a
// free step: one point, and the target stays where it was.
TEST_F(PlayTest, UnpaintedPixelsOfTheMarkersBoxAreFree)
{
    start_at(97, 100, DIR_RIGHT, 100, 100);
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(1u, g.score);
    EXPECT_EQ(100, g.target_x);
}

TEST_F(PlayTest, TheFirstTrailPixelIsOneStepFromTheStart)
{
    start();
    int x = g.head_x, y = g.head_y;
    EXPECT_EQ(black, get_pixel(x, y));
    play_frame(&g);
    EXPECT_EQ(black, get_pixel(x, y));
    EXPECT_EQ(white, get_pixel(g.head_x, g.head_y));
    // Indexed by direction, so the rows must keep the order of the DIR_ values: left, right, up,
    // down.
    const int step[4][2] = { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } };
    // The width is added before the remainder because -1 % 320 is -1 in C++: from x = 0 heading
    // left, (0 - 1 + 320) % 320 = 319.
    EXPECT_EQ((x + step[g.direction][0] + SCREEN_W) % SCREEN_W, g.head_x);
    EXPECT_EQ((y + step[g.direction][1] + SCREEN_H) % SCREEN_H, g.head_y);
}

// A frame that waits out the deadline leaves it in place; the next finds it reached, re-arms it
// and does not wait. Six frames therefore take three waits of 30 ms while the head moves six
// pixels.
TEST_F(PlayTest, StepsComeInPairsOnePerDeadline)
{
    start_at(10, 10, DIR_RIGHT);
    for (int i = 0; i < 6; i++) {
        play_frame(&g);
    }
    // The first frame waits out the deadline start-up armed.
    EXPECT_EQ((std::vector<Uint32>{ 30, 0, 30, 0, 30, 0 }), fake::delays);
    EXPECT_EQ(16, g.head_x);
}

TEST_F(PlayTest, SlowFramesAreNotFollowedByCatchUp)
{
    start_at(10, 10, DIR_RIGHT);
    // 45 ms is longer than the 30 between deadlines, so after the first frame each one finds its
    // deadline already passed, re-arms it and waits 0.
    fake::on_delay = [] { fake::now += 45; };  // each frame's work runs late
    for (int i = 0; i < 4; i++) {
        play_frame(&g);
    }
    EXPECT_EQ((std::vector<Uint32>{ 30, 0, 0, 0 }), fake::delays);
}

// The button-up and the mouse motion change nothing in the game, yet each uses up its frame's one
// event, so the quit is acted on only in the third frame.
TEST_F(PlayTest, EachFrameTakesOneEventFromABurst)
{
    start_at(10, 10, DIR_RIGHT);
    push_event(SDL_JOYBUTTONUP);
    push_event(SDL_MOUSEMOTION);
    push_event(SDL_QUIT);
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(2u, g.score);
    EXPECT_TRUE(fake::execs.empty());
    EXPECT_THROW(play_frame(&g), handed_over);
    EXPECT_EQ(3u, g.score);                 // the frame that polled the quit counts
}

TEST_F(PlayTest, AQuitHandsOverToTheLauncherWithoutAScoreScreen)
{
    start_at(10, 10, DIR_RIGHT);
    push_event(SDL_QUIT);
    EXPECT_THROW(play(&g), handed_over);
    EXPECT_EQ(1, fake::sdl_quits);
    EXPECT_EQ((std::vector<std::string>{ "/usr/gp2x" }), fake::chdirs);
    ASSERT_EQ(1u, fake::execs.size());
    EXPECT_EQ((std::vector<std::string>{ "/usr/gp2x/gp2xmenu", "/usr/gp2x/gp2xmenu" }), fake::execs[0]);
}

TEST_F(PlayTest, ALoneHeadRunsStraightUntilItMeetsItsTrail)
{
    start_at(5, 7, DIR_LEFT, 300, 200);
    int frames = 0;
    while (play_frame(&g) == FRAME_PLAYING) {
        frames++;
    }
    // From x = 5 heading left, the first step paints 4 and the 320th paints 5, black until then
    // because the start is never painted. The 321st step meets 4, moves the head there and scores
    // nothing, so the score equals the frames counted. The target's box, rows 198 to 202, is well
    // clear of row 7.
    EXPECT_EQ(SCREEN_W, frames);            // a whole lap, the start pixel last
    EXPECT_EQ(4, g.head_x);                 // the first trail pixel again
    EXPECT_EQ((Uint32)frames, g.score);
}

TEST_F(PlayTest, ScoreWrapsAt32Bits)
{
    start_at(10, 10, DIR_RIGHT);
    // The highest 32-bit score: one more point rolls it over to 0, as unsigned arithmetic does,
    // with no cap.
    g.score = 0xffffffffu;
    play_frame(&g);
    EXPECT_EQ(0u, g.score);
}

}
