// The SDL 1.2 layer that the browser's and the desktop's builds share
// (layer/), with a platform of the test's own in place of theirs: it
// records what would be shown, and is built once in each platform's order
// of channels (LAYER_RGBA: the browser's canvas; else the desktop's
// 0xRRGGBB).  What SDL 1.2 does is what the game counts on: fills and blits
// clip on every side and write back what they drew, the screen shows only
// what is updated, the queue keeps 128 events and a key is held from the
// moment its key-down is queued, and a loaded BMP shows its own colours.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bmp.h"
#include "layer.h"
#include "rect.h"

#ifdef LAYER_RGBA
const Uint32 PLATFORM_RMASK = 0x000000ff, PLATFORM_GMASK = 0x0000ff00, PLATFORM_BMASK = 0x00ff0000;
const Uint32 PLATFORM_OPAQUE = 0xff000000;
#else
const Uint32 PLATFORM_RMASK = 0x00ff0000, PLATFORM_GMASK = 0x0000ff00, PLATFORM_BMASK = 0x000000ff;
const Uint32 PLATFORM_OPAQUE = 0;
#endif

// calloc, failing where a test runs the heap dry (it is wrapped at link
// time).
namespace {
bool no_memory;
}

extern "C" void *__real_calloc(size_t count, size_t size);
extern "C" void *__wrap_calloc(size_t count, size_t size)
{
    return no_memory ? NULL : __real_calloc(count, size);
}

namespace {

std::vector<SDL_Rect> shown;
int pumps;
int started, stopped;
Uint32 now;
std::string title;
std::vector<int> cursor;

}

int platform_start(int)
{
    started++;
    return 1;
}

void platform_stop(void)
{
    stopped++;
}

Uint32 platform_ticks(void)
{
    return now;
}

void platform_delay(Uint32 ms)
{
    now += ms;
}

void platform_title(const char *t)
{
    title = t;
}

void platform_cursor(int on)
{
    cursor.push_back(on);
}

int platform_open_screen(int, int)
{
    return 1;
}

void platform_show(const SDL_Surface *, int x, int y, int w, int h)
{
    shown.push_back(rect(x, y, w, h));
}

void platform_pump(void)
{
    pumps++;
}

namespace {

const int W = 320, H = 240;

Uint32 rgb(Uint32 pixel)
{
    Uint32 r = (pixel & PLATFORM_RMASK) / (PLATFORM_RMASK & -PLATFORM_RMASK);
    Uint32 g = (pixel & PLATFORM_GMASK) / (PLATFORM_GMASK & -PLATFORM_GMASK);
    Uint32 b = (pixel & PLATFORM_BMASK) / (PLATFORM_BMASK & -PLATFORM_BMASK);
    return r << 16 | g << 8 | b;
}

Uint32 at(SDL_Surface *s, int x, int y)
{
    return ((Uint32 *)((Uint8 *)s->pixels + y * s->pitch))[x];
}

std::string str(const SDL_Rect &r)
{
    return "{" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + ","
        + std::to_string(r.h) + "}";
}

class LayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        screen = SDL_SetVideoMode(W, H, 0, 0);
        ASSERT_TRUE(screen != NULL);
        white = SDL_MapRGB(screen->format, 255, 255, 255);
        SDL_FillRect(screen, NULL, white);
        shown.clear();
    }

    // Pixels not `white`, as (x, y).
    std::vector<std::pair<int, int> > marked()
    {
        std::vector<std::pair<int, int> > out;
        for (int y = 0; y < H; y++) {
            for (int x = 0; x < W; x++) {
                if (at(screen, x, y) != white) {
                    out.push_back(std::make_pair(x, y));
                }
            }
        }
        return out;
    }

    SDL_Surface *screen;
    Uint32 white;
};

TEST_F(LayerTest, MapsColoursInThePlatformsOrderOfChannels)
{
    EXPECT_EQ(0x123456u, rgb(SDL_MapRGB(screen->format, 0x12, 0x34, 0x56)));
    EXPECT_EQ(PLATFORM_OPAQUE, SDL_MapRGB(screen->format, 0, 0, 0));
    EXPECT_EQ(4, screen->format->BytesPerPixel);
    EXPECT_EQ(W * 4, screen->pitch);
}

// A square wiped round a target near an edge: only the part on the screen
// changes, on the side it leaves as on the side it stays, and the square
// comes back clipped.
TEST_F(LayerTest, AFillClipsOnEverySideAndWritesBackWhatItFilled)
{
    struct case_ {
        SDL_Rect in, out;
    } cases[] = {
        { rect(-13, 100, 33, 33), rect(0, 100, 20, 33) },     // a target at x 3
        { rect(100, -13, 33, 33), rect(100, 0, 33, 20) },
        { rect(-13, -13, 33, 33), rect(0, 0, 20, 20) },
        { rect(300, 100, 33, 33), rect(300, 100, 20, 33) },
        { rect(100, 220, 33, 33), rect(100, 220, 33, 20) },
        { rect(320, 0, 5, 5), rect(320, 0, 0, 0) },           // nothing of it on the screen
    };
    for (const case_ &c : cases) {
        SCOPED_TRACE(str(c.in));
        SDL_FillRect(screen, NULL, white);
        SDL_Rect r = c.in;
        SDL_FillRect(screen, &r, 0);
        EXPECT_EQ(str(c.out), r.w ? str(r) : str(rect(c.out.x, c.out.y, 0, 0)));
        std::vector<std::pair<int, int> > m = marked();
        EXPECT_EQ((size_t)c.out.w * c.out.h, m.size());
        for (const auto &p : m) {
            ASSERT_TRUE(p.first >= c.out.x && p.first < c.out.x + c.out.w && p.second >= c.out.y
                        && p.second < c.out.y + c.out.h)
                << "filled (" << p.first << ", " << p.second << ")";
        }
    }
}

TEST_F(LayerTest, ABlitClipsSourceAndDestinationAndWritesBackWhereItLanded)
{
    SDL_Surface *sheet = layer_new_surface(16, 12);
    ASSERT_TRUE(sheet != NULL);
    for (int y = 0; y < 12; y++) {
        for (int x = 0; x < 16; x++) {
            ((Uint32 *)((Uint8 *)sheet->pixels + y * sheet->pitch))[x] = SDL_MapRGB(sheet->format, x, y, 7);
        }
    }
    struct case_ {
        SDL_Rect from, to, landed;
        int first_x, first_y;   // the source pixel that lands first
    } cases[] = {
        { rect(8, 0, 8, 12), rect(156, 114, 8, 12), rect(156, 114, 8, 12), 8, 0 },
        { rect(8, 0, 8, 12), rect(-3, -2, 8, 12), rect(0, 0, 5, 10), 11, 2 },
        { rect(8, 0, 8, 12), rect(316, 235, 8, 12), rect(316, 235, 4, 5), 8, 0 },
        { rect(12, 6, 8, 12), rect(10, 10, 8, 12), rect(10, 10, 4, 6), 12, 6 },   // the sheet ends first
    };
    for (const case_ &c : cases) {
        SCOPED_TRACE(str(c.from) + " to " + str(c.to));
        SDL_FillRect(screen, NULL, white);
        SDL_Rect from = c.from, to = c.to;
        SDL_UpperBlit(sheet, &from, screen, &to);
        EXPECT_EQ(str(c.landed), str(to));
        EXPECT_EQ((size_t)c.landed.w * c.landed.h, marked().size());
        EXPECT_EQ((Uint32)(c.first_x << 16 | c.first_y << 8 | 7), rgb(at(screen, c.landed.x, c.landed.y)));
    }
    SDL_FreeSurface(sheet);
}

TEST_F(LayerTest, AnUpdateShowsJustItsRectangleClippedToTheScreen)
{
    SDL_UpdateRect(screen, 10, 20, 1, 1);
    SDL_UpdateRect(screen, 0, 0, 0, 0);
    SDL_UpdateRect(screen, -5, 230, 20, 20);
    SDL_UpdateRect(screen, 320, 0, 4, 4);
    ASSERT_EQ(3u, shown.size());
    EXPECT_EQ(str(rect(10, 20, 1, 1)), str(shown[0]));
    EXPECT_EQ(str(rect(0, 0, W, H)), str(shown[1]));
    EXPECT_EQ(str(rect(0, 230, 15, 10)), str(shown[2]));
}

// ---- Loading BMPs.

SDL_Surface *load(const std::vector<uint8_t> &file)
{
    return SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data(), (int)file.size()), 1);
}

// Every kind of BMP the game's sheet check hands over shows what the
// tests' own reader reads in it, colour for colour.
TEST(LayerBmp, ShowsEveryPlainKindAsTheFileSays)
{
    struct case_ {
        int bpp, height;
        uint32_t header;
    } cases[] = {
        { 1, 12, 40 }, { 4, 12, 40 }, { 8, 12, 40 }, { 8, -12, 40 }, { 8, 12, 12 }, { 16, 12, 40 },
        { 24, 12, 40 }, { 24, -12, 40 }, { 32, 12, 40 }, { 24, 12, 12 },
    };
    for (const case_ &c : cases) {
        bmp_layout layout;
        layout.bpp = c.bpp;
        layout.height = c.height;
        layout.header = c.header;
        layout.width = 83;    // rows padded
        SCOPED_TRACE(std::to_string(c.bpp) + " bits, " + std::to_string(c.height) + " rows, header "
                     + std::to_string(c.header));
        std::vector<uint8_t> file = make_bmp(layout);
        bmp_picture want;
        std::string why;
        ASSERT_TRUE(decode_bmp(file.data(), file.size(), want, why)) << why;
        SDL_Surface *s = load(file);
        ASSERT_TRUE(s != NULL) << SDL_GetError();
        ASSERT_EQ(want.width, s->w);
        ASSERT_EQ(want.height, s->h);
        int wrong = 0;
        for (int y = 0; y < s->h; y++) {
            for (int x = 0; x < s->w; x++) {
                wrong += rgb(at(s, x, y)) != want.at(x, y);
            }
        }
        EXPECT_EQ(0, wrong);
        SDL_FreeSurface(s);
    }
}

TEST(LayerBmp, RefusesWhatIsNotAPlainBmpItReads)
{
    bmp_layout short_rows;
    short_rows.cut = 40;
    bmp_layout two_bits;
    two_bits.bpp = 2;
    bmp_layout run_length;
    run_length.bpp = 8;
    run_length.compression = 1;
    bmp_layout not_bm;
    not_bm.magic[0] = 'X';
    for (const bmp_layout &layout : { short_rows, two_bits, run_length, not_bm }) {
        EXPECT_TRUE(load(make_bmp(layout)) == NULL);
    }
    EXPECT_TRUE(load(std::vector<uint8_t>(10, 'B')) == NULL);
    EXPECT_TRUE(SDL_LoadBMP_RW(NULL, 1) == NULL);
}

void put32(std::vector<uint8_t> &file, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++) {
        file[at + i] = (uint8_t)(v >> 8 * i);
    }
}

// Files made to trip a loader, refused by the loader alone, with no sheet
// check before it: each size in a header is held against the file's length
// in sums that cannot wrap, and nothing is allocated before they pass.
TEST(LayerBmp, RefusesHostileFilesByItself)
{
    struct case_ {
        const char *what;
        int bpp, width, height;
        std::function<void(std::vector<uint8_t> &)> change;
    } cases[] = {
        { "a palette file whose header claims 0xFFFFFFF0 bytes", 8, 80, 12,
          [](std::vector<uint8_t> &f) { put32(f, 14, 0xFFFFFFF0u); } },
        { "a header of 39 bytes", 24, 80, 12, [](std::vector<uint8_t> &f) { put32(f, 14, 39); } },
        { "a header longer than the file", 24, 80, 12, [](std::vector<uint8_t> &f) { put32(f, 14, 100000); } },
        { "the least height there is", 24, 80, 12, [](std::vector<uint8_t> &f) { put32(f, 22, 0x80000000u); } },
        { "4097 rows", 24, 80, 12, [](std::vector<uint8_t> &f) { put32(f, 22, 4097); } },
        { "4097 columns", 24, 80, 12, [](std::vector<uint8_t> &f) { put32(f, 18, 4097); } },
        { "a negative width", 24, 80, 12, [](std::vector<uint8_t> &f) { put32(f, 18, 0xFFFFFFB0u); } },
        { "4096 x 4096 claimed by a file of 400 bytes", 24, 80, 12, [](std::vector<uint8_t> &f) {
              put32(f, 18, 4096);
              put32(f, 22, 4096);
              f.resize(400);
          } },
        { "pixels that start past the end", 24, 80, 12, [](std::vector<uint8_t> &f) { put32(f, 10, 0xFFFFFFF0u); } },
        { "pixels that start where the rows no longer fit", 24, 80, 12,
          [](std::vector<uint8_t> &f) { put32(f, 10, 60); } },
        { "256 colours claimed, where the file ends after a few", 8, 1, 1,
          [](std::vector<uint8_t> &f) { put32(f, 46, 256); } },
        { "no bits per pixel", 24, 80, 12, [](std::vector<uint8_t> &f) { f[28] = f[29] = 0; } },
    };
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.what);
        bmp_layout layout;
        layout.bpp = c.bpp;
        layout.width = c.width;
        layout.height = c.height;
        if (c.bpp == 8) {
            layout.colours = 16;
        }
        std::vector<uint8_t> file = make_bmp(layout);
        SDL_Surface *made = load(file);
        ASSERT_TRUE(made != NULL) << "the file as made is refused already";
        SDL_FreeSurface(made);
        c.change(file);
        SDL_Surface *s = load(file);
        EXPECT_TRUE(s == NULL) << "loaded as " << s->w << "x" << s->h;
        if (s != NULL) {
            SDL_FreeSurface(s);
        }
    }
}

// The loader's limits, each at the edge: what lies on it is read, what lies
// one past it is refused.
TEST(LayerBmp, TakesWhatLiesOnItsLimitsAndRefusesOnePast)
{
    // A 108-byte header that ends where the file ends, or one byte past
    // it; the one pixel lies inside the header's bytes, so that nothing
    // but the header's own end decides.
    bmp_layout one_pixel;
    one_pixel.width = 1;
    one_pixel.height = 1;
    std::vector<uint8_t> file = make_bmp(one_pixel);
    file.resize(14 + 108);
    put32(file, 14, 108);
    SDL_Surface *s = load(file);
    EXPECT_TRUE(s != NULL) << "a header that ends with the file is refused";
    SDL_FreeSurface(s);
    file.pop_back();
    EXPECT_TRUE(load(file) == NULL) << "a header one byte past the file's end is read";

    bmp_layout tall;
    tall.width = 1;
    tall.height = 4096;
    s = load(make_bmp(tall));
    ASSERT_TRUE(s != NULL) << "4096 rows are refused";
    EXPECT_EQ(4096, s->h);
    SDL_FreeSurface(s);
}

// A stream's read, counted: the bytes the loader asks for.
rw_count (*memory_read)(SDL_RWops *, void *, rw_count, rw_count);
size_t bytes_read;
rw_count counted_read(SDL_RWops *stream, void *to, rw_count size, rw_count count)
{
    bytes_read += (size_t)size * (size_t)count;
    return memory_read(stream, to, size, count);
}

// However long the file, the loader reads its headers and palette and then
// its rows, no more: what a picture costs is bounded by the picture.
TEST(LayerBmp, ReadsOnlyTheHeadersAndRowsOfALongFile)
{
    const struct {
        int bpp, colours;
        size_t file;
    } CASES[] = { { 24, 0, 63u << 20 }, { 32, 0, 63u << 20 }, { 8, 256, 63u << 20 }, { 24, 0, 0 } };
    for (const auto &c : CASES) {
        SCOPED_TRACE(std::to_string(c.bpp) + " bits in a file of " + std::to_string(c.file));
        bmp_layout layout;
        layout.bpp = c.bpp;
        std::vector<uint8_t> file = make_bmp(layout);
        size_t rows = (size_t)80 * c.bpp / 8 * 12;
        size_t head = file.size() - rows;
        file.resize(std::max(file.size(), c.file), 0x55);
        SDL_RWops *stream = SDL_RWFromConstMem(file.data(), (int)file.size());
        memory_read = stream->read;
        stream->read = counted_read;
        bytes_read = 0;
        SDL_Surface *s = SDL_LoadBMP_RW(stream, 1);
        ASSERT_TRUE(s != NULL) << SDL_GetError();
        EXPECT_EQ(80, s->w);
        SDL_FreeSurface(s);
        EXPECT_LE(bytes_read, std::max(head, (size_t)(14 + 124 + 256 * 4)) + rows);
    }
}

// ---- Streams.

TEST(LayerStreams, MemoryIsReadWithinItsBoundsOnly)
{
    const char data[] = "0123456789";
    SDL_RWops *s = SDL_RWFromConstMem(data, 10);
    char got[8] = { 0 };
    EXPECT_EQ(10, SDL_RWseek(s, 0, RW_SEEK_END));
    EXPECT_EQ(-1, SDL_RWseek(s, 1, RW_SEEK_CUR));
    EXPECT_EQ(-1, SDL_RWseek(s, -11, RW_SEEK_END));
    EXPECT_EQ(7, SDL_RWseek(s, -3, RW_SEEK_END));
    EXPECT_EQ(1, (int)SDL_RWread(s, got, 2, 3));     // one whole pair is left, and a byte
    EXPECT_STREQ("78", got);
    EXPECT_EQ(0, SDL_RWclose(s));
}

// A stream is no heap's: one is opened with the heap run dry, as many as
// the game could want are open at once, and each closed is there again.
TEST(LayerStreams, AStreamIsOpenedWhateverTheHeapHolds)
{
    no_memory = true;
    SDL_RWops *file = SDL_RWFromFile("/proc/self/exe", "rb");
    no_memory = false;
    ASSERT_TRUE(file != NULL) << SDL_GetError();
    EXPECT_EQ(0, SDL_RWclose(file));

    const char data[] = "0123456789";
    for (int round = 0; round < 100; round++) {
        std::vector<SDL_RWops *> open;
        for (int i = 0; i < 8; i++) {
            open.push_back(SDL_RWFromConstMem(data, 10));
            ASSERT_TRUE(open.back() != NULL) << "round " << round << ", stream " << i;
        }
        if (round == 0) {
            EXPECT_TRUE(SDL_RWFromConstMem(data, 10) == NULL) << "a ninth at once";
            EXPECT_STREQ("Too many streams open", SDL_GetError());
        }
        for (SDL_RWops *s : open) {
            EXPECT_EQ(0, SDL_RWclose(s));
        }
    }
}

TEST(LayerStreams, AFileThatCannotBeOpenedSaysWhy)
{
    EXPECT_TRUE(SDL_RWFromFile("/nonexistent/digits.bmp", "rb") == NULL);
    EXPECT_STREQ("Couldn't open /nonexistent/digits.bmp", SDL_GetError());
}

// ---- Events, keys and the pad.

TEST(LayerEvents, TheQueueHolds128AndAKeyIsHeldFromItsKeyDown)
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    Uint8 *keys = SDL_GetKeyState(NULL);
    layer_key(1, SDLK_SPACE);
    EXPECT_EQ(1, keys[SDLK_SPACE]) << "held before the game takes the event";
    for (int i = 1; i < 140; i++) {
        layer_quit();
    }
    layer_key(0, SDLK_SPACE);
    EXPECT_EQ(0, keys[SDLK_SPACE]) << "let go with the queue full, as SDL 1.2 does";
    int before = pumps;
    EXPECT_EQ(1, SDL_PollEvent(NULL)) << "a peek takes nothing";
    ASSERT_EQ(1, SDL_PollEvent(&e));
    EXPECT_EQ(SDL_KEYDOWN, e.type);
    EXPECT_EQ(SDLK_SPACE, e.key.keysym.sym);
    int count = 1;
    while (SDL_PollEvent(&e)) {
        EXPECT_EQ(SDL_QUIT, e.type);
        count++;
    }
    EXPECT_EQ(128, count);
    EXPECT_GT(pumps, before) << "every poll lets the platform put its input in first";
}

// Keys are numbered below 2048: one beyond is queued, and held nowhere.
TEST(LayerEvents, AKeyPastTheLastIsQueuedButNotHeld)
{
    int count = 0;
    Uint8 *keys = SDL_GetKeyState(&count);
    ASSERT_EQ(2048, count);
    std::vector<Uint8> before(keys, keys + count);
    layer_key(1, (SDLKey)2047);
    EXPECT_EQ(1, keys[2047]);
    layer_key(1, (SDLKey)2048);
    layer_key_up_in_turn((SDLKey)2048);
    before[2047] = 1;
    EXPECT_EQ(before, std::vector<Uint8>(keys, keys + count)) << "a key past the last changed the key state";
    SDL_Event e;
    int queued = 0;
    while (SDL_PollEvent(&e)) {
        queued += e.key.keysym.sym == 2048;
    }
    EXPECT_EQ(2, queued);
    layer_key(0, (SDLKey)2047);
}

// A key let go of while the game is held: its key-down, still queued, finds
// the key held when the game takes it, and the key is let go of when the
// game takes the key-up, unless it has gone down again meanwhile.
TEST(LayerEvents, AKeyUpInTurnLetsGoOfItsKeyWhenTheGameTakesIt)
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    Uint8 *keys = SDL_GetKeyState(NULL);
    layer_key(1, SDLK_SPACE);
    layer_key_up_in_turn(SDLK_SPACE);
    EXPECT_EQ(1, keys[SDLK_SPACE]) << "let go of before the game took its key-down";
    ASSERT_EQ(1, SDL_PollEvent(&e));
    EXPECT_EQ(SDL_KEYDOWN, e.type);
    EXPECT_EQ(1, keys[SDLK_SPACE]) << "let go of as the game took its key-down";
    ASSERT_EQ(1, SDL_PollEvent(&e));
    EXPECT_EQ(SDL_KEYUP, e.type);
    EXPECT_EQ(0, keys[SDLK_SPACE]) << "still held after the game took its key-up";

    // Down again before the game took the key-up: it stays held.
    layer_key(1, SDLK_RETURN);
    layer_key_up_in_turn(SDLK_RETURN);
    layer_key(1, SDLK_RETURN);
    while (SDL_PollEvent(&e)) {
    }
    EXPECT_EQ(1, keys[SDLK_RETURN]) << "let go of though it went down again";
    layer_key(0, SDLK_RETURN);

    // With the queue full there is no key-up to wait for: let go at once.
    for (int i = 0; i < 128; i++) {
        layer_quit();
    }
    layer_key(1, SDLK_UP);
    layer_key_up_in_turn(SDLK_UP);
    EXPECT_EQ(0, keys[SDLK_UP]) << "held for a key-up the full queue dropped";
    while (SDL_PollEvent(&e)) {
    }

    // A key-down the full queue dropped is held, as SDL 1.2 holds it, but
    // leaves no press to wait for: its key-up lets go at once.
    for (int i = 0; i < 128; i++) {
        layer_quit();
    }
    layer_key(1, SDLK_DOWN);
    EXPECT_EQ(1, keys[SDLK_DOWN]) << "a dropped key-down's key is not held";
    while (SDL_PollEvent(&e)) {
    }
    layer_key(0, SDLK_DOWN);
    EXPECT_EQ(0, keys[SDLK_DOWN]) << "held for a key-down the full queue dropped";
    while (SDL_PollEvent(&e)) {
    }
}

// A tap between two of the game's looks at its queue, of a key or of a pad's
// button: its key-down (button-down) finds it held, whatever else of its is
// queued, and it is let go of once no press of it is left to take.  "D" and
// "U", the platform reports it down or up; "d1", "u0", the game takes its
// down or up and finds it held or not; "=0", "=1", its state as it stands.
TEST(LayerEvents, ATapBetweenTwoPollsIsStillAPress)
{
    static const struct {
        const char *what, *steps;
    } CASES[] = {
        { "a tap", "D U =1 d1 =1 u0 =0" },
        { "two taps", "D U D U d1 u1 d1 u0 =0" },
        { "a tap, then held", "D U D d1 u1 d1 =1 U u0 =0" },
        { "a press the game took lets go at once", "D d1 U =0 u0 =0" },
        { "held, let go, pressed again before the game looked", "D d1 U D U =1 u1 d1 u0 =0" },
    };
    Uint8 *keys = SDL_GetKeyState(NULL);
    SDL_Joystick *pad = SDL_JoystickOpen(0);
    layer_pad_plug(19, 0);
    const int BUTTON = 9;
    for (bool on_pad : { false, true }) {
        auto report = [&](bool down) { on_pad ? layer_pad_button(BUTTON, down) : layer_key(down, SDLK_SPACE); };
        auto held = [&] { return on_pad ? SDL_JoystickGetButton(pad, BUTTON) : keys[SDLK_SPACE]; };
        for (const auto &c : CASES) {
            SCOPED_TRACE(std::string(c.what) + (on_pad ? ", on the pad" : ", on the keyboard"));
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
            ASSERT_EQ(0, held());
            std::istringstream steps(c.steps);
            for (std::string step; steps >> step;) {
                SCOPED_TRACE(step);
                if (step == "D" || step == "U") {
                    report(step == "D");
                } else if (step[0] == '=') {
                    EXPECT_EQ(step[1] - '0', held());
                } else {
                    ASSERT_EQ(1, SDL_PollEvent(&e));
                    if (on_pad) {
                        EXPECT_EQ(step[0] == 'd' ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP, e.type);
                        EXPECT_EQ(BUTTON, e.jbutton.button);
                    } else {
                        EXPECT_EQ(step[0] == 'd' ? SDL_KEYDOWN : SDL_KEYUP, e.type);
                    }
                    EXPECT_EQ(step[1] - '0', held());
                }
            }
            EXPECT_EQ(0, SDL_PollEvent(NULL)) << "events left over";
        }
    }
    // With the queue full there is no button-up to wait for: let go at once.
    layer_pad_button(BUTTON, 1);
    for (int i = 0; i < 128; i++) {
        layer_quit();
    }
    layer_pad_button(BUTTON, 0);
    EXPECT_EQ(0, SDL_JoystickGetButton(pad, BUTTON)) << "held for a button-up the full queue dropped";
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    layer_pad_plug(0, 0);
}

// Each report of the pad is held at once and queued as SDL 1.2 queues it:
// a handheld's game waits for button-downs, a gamepad's reads what is held.
TEST(LayerEvents, JoystickZeroReportsThePadAndQueuesEachChange)
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    layer_pad_plug(0, 0);
    SDL_Joystick *pad = SDL_JoystickOpen(0);
    ASSERT_TRUE(pad != NULL) << "there before any pad is plugged in";
    EXPECT_TRUE(SDL_JoystickOpen(1) == NULL);
    EXPECT_EQ(0, SDL_JoystickNumButtons(pad));
    EXPECT_EQ(0, SDL_JoystickGetButton(pad, 0));

    layer_pad_plug(21, 6);
    layer_pad_button(12, 1);
    layer_pad_button(0, 1);
    layer_pad_axis(1, -20000);
    EXPECT_EQ(21, SDL_JoystickNumButtons(pad));
    EXPECT_EQ(6, SDL_JoystickNumAxes(pad));
    EXPECT_EQ(0, SDL_JoystickNumHats(pad));
    EXPECT_EQ(1, SDL_JoystickGetButton(pad, 0)) << "button 0 is a button like any other";
    EXPECT_EQ(1, SDL_JoystickGetButton(pad, 12)) << "held before its event is taken";
    EXPECT_EQ(0, SDL_JoystickGetButton(pad, 11));
    EXPECT_EQ(0, SDL_JoystickGetButton(pad, 21)) << "past its buttons";
    EXPECT_EQ(0, SDL_JoystickGetButton(pad, -1));
    EXPECT_EQ(-20000, SDL_JoystickGetAxis(pad, 1));
    EXPECT_EQ(0, SDL_JoystickGetAxis(pad, 6));
    EXPECT_EQ(0, SDL_JoystickGetButton(NULL, 0));

    const struct {
        Uint8 type;
        int number;
    } queued[] = { { SDL_JOYBUTTONDOWN, 12 }, { SDL_JOYBUTTONDOWN, 0 }, { SDL_JOYAXISMOTION, 1 } };
    for (const auto &want : queued) {
        ASSERT_EQ(1, SDL_PollEvent(&e));
        EXPECT_EQ(want.type, e.type);
        EXPECT_EQ(want.number, e.type == SDL_JOYAXISMOTION ? e.jaxis.axis : e.jbutton.button);
        if (e.type == SDL_JOYBUTTONDOWN) {
            EXPECT_EQ(SDL_PRESSED, e.jbutton.state);
        }
    }
    EXPECT_EQ(-20000, e.jaxis.value);
    EXPECT_EQ(0, SDL_PollEvent(&e)) << "one event a change";

    // What already stands queues nothing; the rest is told from button 0 up.
    layer_pad_button(12, 1);
    layer_pad_axis(1, -20000);
    EXPECT_EQ(0, SDL_PollEvent(&e)) << "a report of what already stands was queued";
    layer_pad_buttons(1u << 3 | 1u << 12);
    const struct {
        Uint8 type;
        int button;
    } changes[] = { { SDL_JOYBUTTONUP, 0 }, { SDL_JOYBUTTONDOWN, 3 } };
    for (const auto &want : changes) {
        ASSERT_EQ(1, SDL_PollEvent(&e));
        EXPECT_EQ(want.type, e.type);
        EXPECT_EQ(want.button, e.jbutton.button);
        EXPECT_EQ(want.type == SDL_JOYBUTTONUP ? SDL_RELEASED : SDL_PRESSED, e.jbutton.state);
    }
    EXPECT_EQ(0, SDL_PollEvent(&e));
    EXPECT_EQ(0, SDL_JoystickGetButton(pad, 0));
    EXPECT_EQ(1, SDL_JoystickGetButton(pad, 3));

    // A pad unplugged lets go of all it held.
    layer_pad_plug(0, 0);
    EXPECT_EQ(0, SDL_JoystickNumButtons(pad));
    layer_pad_plug(21, 6);
    EXPECT_EQ(0, SDL_JoystickGetButton(pad, 3)) << "held by a pad that is gone";
    EXPECT_EQ(0, SDL_JoystickGetAxis(pad, 1));
    layer_pad_plug(0, 0);
}

// SDL_Init, SDL_Quit, the clock, the title and the cursor reach the
// platform's hooks; SDL_ShowCursor answers the state before the call.
TEST(LayerSystem, CallsReachThePlatformAsSDL12AnswersThem)
{
    int was_started = started, was_stopped = stopped;
    EXPECT_EQ(0, SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK));
    EXPECT_EQ(was_started + 1, started);
    Uint32 before = SDL_GetTicks();
    SDL_Delay(30);
    EXPECT_EQ(before + 30, SDL_GetTicks());
    SDL_WM_SetCaption("Snarvel", NULL);
    EXPECT_EQ("Snarvel", title);
    SDL_WM_SetCaption(NULL, "icon");
    EXPECT_EQ("", title) << "no title reaches the platform as an empty one";
    cursor.clear();
    EXPECT_EQ(1, SDL_ShowCursor(-1)) << "shown to begin with";
    EXPECT_EQ(1, SDL_ShowCursor(0));
    EXPECT_EQ(0, SDL_ShowCursor(-1));
    EXPECT_EQ(0, SDL_ShowCursor(1));
    EXPECT_EQ(1, SDL_ShowCursor(5)) << "any toggle above 0 shows it";
    EXPECT_EQ(1, SDL_ShowCursor(-1));
    EXPECT_EQ(std::vector<int>({ 0, 1, 1 }), cursor) << "a toggle of -1 only asks";
    SDL_Quit();
    EXPECT_EQ(was_stopped + 1, stopped);
}

// The platform's clock may step back (the handheld's is the time of day,
// which its owner may set): SDL_GetTicks never does, and goes on from
// where it stood, so that a deadline on it is never further off than the
// game set it.  Forward steps, and the wrap at 2^32 ms, are counted.
TEST(LayerSystem, TheClockNeverGoesBack)
{
    const Uint32 HOUR = 3600000;
    const struct {
        const char *what;
        std::vector<Uint32> platform, answered;     // after a first read at 1000
    } CASES[] = {
        { "steady", { 1030, 1060 }, { 30, 60 } },
        { "two hours on, then one back", { 1030, 1030 + 2 * HOUR, 1030 + HOUR, 1060 + HOUR },
          { 30, 30 + 2 * HOUR, 30 + 2 * HOUR, 60 + 2 * HOUR } },
        { "ten seconds on and back, over and over", { 11000, 1000, 11000, 1000, 1030 },
          { 10000, 10000, 20000, 20000, 20030 } },
        { "back past where it started", { 500, 530 }, { 0, 30 } },
        { "round 2^32 ms, in steps forward", { 0x70000000u, 0xe0000000u, 0x10u },
          { 0x70000000u - 1000, 0xe0000000u - 1000, 0x10u - 1000 } },
    };
    for (const auto &c : CASES) {
        SCOPED_TRACE(c.what);
        now = 1000;
        Uint32 first = SDL_GetTicks();
        for (size_t i = 0; i < c.platform.size(); i++) {
            now = c.platform[i];
            EXPECT_EQ(c.answered[i], SDL_GetTicks() - first) << "reading " << i;
        }
        // Whatever the clock did, a deadline 30 ms on is 30 ms away.
        Uint32 deadline = SDL_GetTicks() + 30;
        now -= HOUR;
        EXPECT_LE(deadline - SDL_GetTicks(), 30u);
    }
}

}
