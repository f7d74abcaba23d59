// Pixel access in every width, the bounds of put_pixel, the lock rule and
// the target marker.
#include "harness.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "draw.h"

namespace {

// The game's screen replaced by a plain surface of our own.  The video
// subsystem is up, as in the game, because drawing the marker updates it.
class SurfaceTest : public testing::Test {
protected:
    void SetUp() override
    {
        fake::reset();
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
    }
    void TearDown() override
    {
        if (screen != NULL) {
            screen->flags &= ~SDL_HWSURFACE;
            SDL_FreeSurface(screen);
            screen = NULL;
        }
        __real_SDL_Quit();
    }
    void use_surface(int depth, int w = SCREEN_W, int h = SCREEN_H)
    {
        screen = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, depth, 0, 0, 0, 0);
        ASSERT_TRUE(screen != NULL);
        ASSERT_EQ(depth, screen->format->BitsPerPixel);
        ASSERT_EQ((depth + 7) / 8, screen->format->BytesPerPixel);
    }
};

// Each depth SDL gives, by bits per pixel: 15 bits (RGB555, the
// handheld's kind) take two bytes a pixel, as 16 do.
class PixelTest : public SurfaceTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        SurfaceTest::SetUp();
        use_surface(GetParam());
    }
    Uint32 mask() const
    {
        int bytes = (GetParam() + 7) / 8;
        return bytes == 4 ? 0xffffffffu : (1u << (8 * bytes)) - 1;
    }
};

TEST_P(PixelTest, ValuesReadBackAsWrittenWithinTheWidth)
{
    const Uint32 values[] = { 0, 1, 0x80, 0xff, 0x1234, 0xabcdef, 0xfedcba98, 0xffffffff };
    const int points[][2] = { { 0, 0 }, { 319, 0 }, { 0, 239 }, { 319, 239 }, { 161, 77 } };
    for (Uint32 v : values) {
        for (auto &pt : points) {
            put_pixel(pt[0], pt[1], v);
            EXPECT_EQ(v & mask(), get_pixel(pt[0], pt[1])) << std::hex << v << " at " << pt[0] << "," << pt[1];
        }
    }
}

TEST_P(PixelTest, WritingOnePixelLeavesItsNeighboursAlone)
{
    SDL_FillRect(screen, NULL, 0);
    put_pixel(100, 50, 0xffffffff);
    EXPECT_EQ(0u, get_pixel(99, 50));
    EXPECT_EQ(0u, get_pixel(101, 50));
    EXPECT_EQ(0u, get_pixel(100, 49));
    EXPECT_EQ(0u, get_pixel(100, 51));
}

INSTANTIATE_TEST_SUITE_P(Depths, PixelTest, testing::Values(8, 15, 16, 24, 32));

TEST_F(SurfaceTest, ThreeBytePixelsStoreTheLowestByteFirst)
{
    use_surface(24);
    put_pixel(2, 1, 0x00c0ffee);
    const Uint8 *p = (const Uint8 *)screen->pixels + screen->pitch + 2 * 3;
    EXPECT_EQ(0xee, p[0]);
    EXPECT_EQ(0xff, p[1]);
    EXPECT_EQ(0xc0, p[2]);
}

TEST_F(SurfaceTest, PixelsAreAddressedByTheRowsPitchNotItsWidth)
{
    // 321 pixels wide: in 1, 2 and 3 bytes a row is padded, so the pitch
    // is more than the width times the bytes of a pixel.
    for (int depth : { 8, 15, 16, 24, 32 }) {
        SCOPED_TRACE(depth);
        int bytes = (depth + 7) / 8;
        use_surface(depth, 321, 10);
        SDL_FillRect(screen, NULL, 0);
        put_pixel(5, 3, 0x00abcdef);
        Uint8 *p = (Uint8 *)screen->pixels + 3 * screen->pitch + 5 * bytes;
        EXPECT_EQ(0xef, p[0]);
        p[0] = 0x12;
        EXPECT_EQ(0x12u, get_pixel(5, 3) & 0xff);
        SDL_FreeSurface(screen);
        screen = NULL;
    }
}

TEST_F(SurfaceTest, PutPixelIgnoresPointsOffTheGameScreenEvenOnALargerSurface)
{
    // Larger than the game's screen, so a write past 319 or 239 would land;
    // and in memory of the test's own with guard rows before and after it,
    // so that a write before the first row, or past the last, shows in the
    // comparison too, and not only by luck.
    const int w = SCREEN_W + 8, h = SCREEN_H + 8, pitch = w * 4, guard_rows = 16;
    std::vector<Uint8> memory((size_t)pitch * (h + 2 * guard_rows), 0);
    screen = SDL_CreateRGBSurfaceFrom(memory.data() + (size_t)pitch * guard_rows, w, h, 32, pitch,
                                      0xff0000, 0xff00, 0xff, 0);
    ASSERT_TRUE(screen != NULL);
    const int outside[][2] = { { -1, 0 }, { 0, -1 }, { -1, -1 }, { 320, 0 }, { 0, 240 }, { 320, 240 },
                               { -5000, 7 }, { 7, -5 }, { 319, -1 } };
    for (auto &pt : outside) {
        SCOPED_TRACE(testing::Message() << pt[0] << "," << pt[1]);
        put_pixel(pt[0], pt[1], 0xffffffff);
        EXPECT_EQ(memory.end(), std::find_if(memory.begin(), memory.end(), [](Uint8 b) { return b != 0; }))
            << "a byte written " << (std::find_if(memory.begin(), memory.end(), [](Uint8 b) { return b != 0; })
                                     - memory.begin() - (long)pitch * guard_rows)
            << " bytes from the first pixel";
    }
    SDL_FreeSurface(screen);    // before its memory goes
    screen = NULL;
}

class MarkerTest : public SurfaceTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        SurfaceTest::SetUp();
        use_surface(GetParam());
    }
};

TEST_P(MarkerTest, PaintsTheHourglassAndLeavesTheRestOfItsBoxAlone)
{
    const Uint32 under = 5, ink = 3;
    SDL_FillRect(screen, NULL, under);
    draw_target(100, 60, ink);
    const char *expected[5] = { "#####", ".###.", "..#..", ".###.", "#####" };
    for (int y = 55; y <= 65; y++) {
        for (int x = 95; x <= 105; x++) {
            int row = y - 58, col = x - 98;
            bool painted = row >= 0 && row < 5 && col >= 0 && col < 5 && expected[row][col] == '#';
            EXPECT_EQ(painted ? ink : under, get_pixel(x, y)) << x << "," << y;
        }
    }
    ASSERT_EQ(1u, fake::updates.size());
    EXPECT_TRUE(same_rect(rect(98, 58, 5, 5), fake::updates[0]));
}

INSTANTIATE_TEST_SUITE_P(Depths, MarkerTest, testing::Values(8, 15, 16, 24, 32));

TEST_F(SurfaceTest, TheMarkerFitsOnTheScreenAtEveryCentreTheGameChooses)
{
    use_surface(8);
    // The game's own choices, many enough to reach the extremes.
    srand(1);
    int min_x = SCREEN_W, max_x = -1, min_y = SCREEN_H, max_y = -1;
    for (int i = 0; i < 20000; i++) {
        struct game g;
        new_game(&g);
        min_x = std::min(min_x, g.target_x);
        max_x = std::max(max_x, g.target_x);
        min_y = std::min(min_y, g.target_y);
        max_y = std::max(max_y, g.target_y);
    }
    EXPECT_EQ(3, min_x);
    EXPECT_EQ(314, max_x);
    EXPECT_EQ(3, min_y);
    EXPECT_EQ(234, max_y);
    // The box lies between columns 1 and 316 and rows 1 and 236.
    const int centres[][2] = { { min_x, min_y }, { max_x, min_y }, { min_x, max_y }, { max_x, max_y } };
    for (auto &c : centres) {
        SDL_FillRect(screen, NULL, 0);
        draw_target(c[0], c[1], 1);
        EXPECT_EQ(17, count_pixels(1)) << c[0] << "," << c[1];
        for (int x = 0; x < SCREEN_W; x++) {
            EXPECT_EQ(0u, get_pixel(x, 0) | get_pixel(x, SCREEN_H - 1)
                              | (x >= 317 ? get_pixel(x, c[1]) : 0));
        }
        for (int y = 0; y < SCREEN_H; y++) {
            EXPECT_EQ(0u, get_pixel(0, y) | get_pixel(SCREEN_W - 1, y));
        }
    }
}

// The lock rule, on a surface that claims to be in video memory: SDL would
// refuse to lock a software surface as hardware, so the stand-in only counts.
class LockTest : public SurfaceTest {
protected:
    void SetUp() override
    {
        SurfaceTest::SetUp();
        use_surface(32);
    }
    void needs_locking()
    {
        screen->flags |= SDL_HWSURFACE;
        fake::hardware_screen_locks = true;
        ASSERT_TRUE(SDL_MUSTLOCK(screen));
    }
};

TEST_F(LockTest, SurfacesThatNeedNoLockAreNotLocked)
{
    ASSERT_FALSE(SDL_MUSTLOCK(screen));
    draw_target(50, 50, 1);
    get_pixel_locked(50, 50);
    EXPECT_EQ(0, fake::locks);
    EXPECT_EQ(0, fake::unlocks);
}

TEST_F(LockTest, TheMarkerIsDrawnUnderOneLock)
{
    needs_locking();
    draw_target(50, 50, 1);
    EXPECT_EQ(1, fake::locks);
    EXPECT_EQ(1, fake::unlocks);
}

TEST_F(LockTest, ALockedReadLocksAndUnlocksOnce)
{
    needs_locking();
    put_pixel(7, 8, 0x123456);
    EXPECT_EQ(0x123456u, get_pixel_locked(7, 8));
    EXPECT_EQ(1, fake::locks);
    EXPECT_EQ(1, fake::unlocks);
}

}
