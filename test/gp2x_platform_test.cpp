// The handheld's platform (gp2x/platform.cpp) under the game's own SDL
// (layer/), built for the desktop with stand-in files for its devices: a
// framebuffer of 320 x 240 x 16 bits, and the MMSP2's I/O space, whose
// GPIO halfwords read a clear bit for a button held.  What the screen
// shows is read from the framebuffer's file; a press is a bit cleared in
// the other.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <linux/fb.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "layer.h"

// The framebuffer's answers, where a test gives them (ioctl is wrapped at
// link time): a stand-in file answers nothing, as a regular file does.
namespace {
bool fb_answers;
struct fb_var_screeninfo fb_var;
struct fb_fix_screeninfo fb_fix;
}

extern "C" int __real_ioctl(int fd, unsigned long request, ...);
extern "C" int __wrap_ioctl(int fd, unsigned long request, ...)
{
    va_list args;
    va_start(args, request);
    void *arg = va_arg(args, void *);
    va_end(args);
    if (fb_answers && request == FBIOGET_VSCREENINFO) {
        memcpy(arg, &fb_var, sizeof fb_var);
        return 0;
    }
    if (fb_answers && request == FBIOGET_FSCREENINFO) {
        memcpy(arg, &fb_fix, sizeof fb_fix);
        return 0;
    }
    return __real_ioctl(fd, request, arg);
}

// The time of day, set on by whole seconds where a test asks (gettimeofday
// is wrapped too): an owner setting the handheld's clock.
namespace {
long clock_set_by;
}

extern "C" int __real_gettimeofday(struct timeval *tv, void *tz);
extern "C" int __wrap_gettimeofday(struct timeval *tv, void *tz)
{
    int result = __real_gettimeofday(tv, tz);
    tv->tv_sec += clock_set_by;
    return result;
}

namespace {

const int W = 320, H = 240;
const off_t IO_BASE = 0xC0000000;

void make_file(const char *path, off_t size)
{
    unlink(path);
    int fd = open(path, O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(0, ftruncate(fd, size));
    close(fd);
}

void write_register(unsigned offset, uint16_t value)
{
    int fd = open(GP2X_MEMORY, O_RDWR);
    ASSERT_EQ(2, pwrite(fd, &value, 2, IO_BASE + offset));
    close(fd);
}

uint16_t shown(int x, int y)
{
    uint16_t v = 0;
    int fd = open(GP2X_FRAMEBUFFER, O_RDONLY);
    EXPECT_EQ(2, pread(fd, &v, 2, (off_t)(y * W + x) * 2));
    close(fd);
    return v;
}

// Every button up: every GPIO bit set.
void let_go_of_everything()
{
    write_register(0x1184, 0xffff);
    write_register(0x1186, 0xffff);
    write_register(0x1198, 0xffff);
}

std::vector<std::string> events()
{
    std::vector<std::string> seen;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_JOYBUTTONDOWN || e.type == SDL_JOYBUTTONUP) {
            seen.push_back(std::string(e.type == SDL_JOYBUTTONDOWN ? "down " : "up ") + std::to_string(e.jbutton.button));
        } else {
            seen.push_back(e.type == SDL_QUIT ? "quit" : "other");
        }
    }
    return seen;
}

class Gp2xPlatform : public testing::Test {
protected:
    void SetUp() override
    {
        make_file(GP2X_FRAMEBUFFER, W * H * 2);
        make_file(GP2X_MEMORY, IO_BASE + 0x10000);
        let_go_of_everything();
    }
    void TearDown() override
    {
        SDL_Quit();
        unlink(GP2X_FRAMEBUFFER);
        unlink(GP2X_MEMORY);
    }
};

// Each rectangle the game updates reaches the framebuffer as RGB565, and
// nothing else does.
TEST_F(Gp2xPlatform, TheScreenIsTheFramebufferInRgb565)
{
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK));
    SDL_Surface *screen = SDL_SetVideoMode(W, H, 0, SDL_FULLSCREEN | SDL_ANYFORMAT);
    ASSERT_TRUE(screen != NULL) << SDL_GetError();
    const struct {
        Uint8 r, g, b;
        uint16_t rgb565;
    } colours[] = {
        { 255, 255, 255, 0xffff }, { 0, 0, 0, 0x0000 }, { 255, 0, 0, 0xf800 }, { 0, 255, 0, 0x07e0 },
        { 0, 0, 255, 0x001f }, { 255, 128, 0, 0xfc00 }, { 7, 3, 7, 0x0000 }, { 8, 4, 8, 0x0821 },
    };
    int x = 0;
    for (const auto &c : colours) {
        SDL_Rect r = { (Sint16)x, 100, 1, 1 };
        SDL_FillRect(screen, &r, SDL_MapRGB(screen->format, c.r, c.g, c.b));
        SDL_UpdateRect(screen, x, 100, 1, 1);
        EXPECT_EQ(c.rgb565, shown(x, 100)) << (int)c.r << "," << (int)c.g << "," << (int)c.b;
        x += 3;
    }
    SDL_Rect corner = { 310, 230, 10, 10 };
    SDL_FillRect(screen, &corner, SDL_MapRGB(screen->format, 255, 255, 255));
    EXPECT_EQ(0, shown(319, 239)) << "shown before it was updated";
    SDL_UpdateRect(screen, 315, 235, 5, 5);
    EXPECT_EQ(0xffff, shown(319, 239));
    EXPECT_EQ(0xffff, shown(315, 235));
    EXPECT_EQ(0, shown(314, 239)) << "shown beyond the updated rectangle";
    EXPECT_EQ(0, shown(319, 234)) << "shown beyond the updated rectangle";
}

// A framebuffer that answers: its depth and size are held against the
// game's, and the picture goes where its visible part starts, row by row
// at its own line length.
TEST_F(Gp2xPlatform, AFramebufferThatAnswersIsDrawnAsItSays)
{
    fb_answers = true;
    memset(&fb_var, 0, sizeof fb_var);
    memset(&fb_fix, 0, sizeof fb_fix);
    fb_var.xres = 400;
    fb_var.yres = 300;
    fb_var.xoffset = 5;
    fb_var.yoffset = 10;
    fb_var.bits_per_pixel = 16;
    fb_fix.line_length = 1024;
    fb_fix.smem_len = 1024 * 310;
    make_file(GP2X_FRAMEBUFFER, 1024 * 310);
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK));
    SDL_Surface *screen = SDL_SetVideoMode(W, H, 0, SDL_FULLSCREEN | SDL_ANYFORMAT);
    ASSERT_TRUE(screen != NULL) << SDL_GetError();
    SDL_FillRect(screen, NULL, SDL_MapRGB(screen->format, 255, 255, 255));
    SDL_UpdateRect(screen, 0, 0, 0, 0);
    int fd = open(GP2X_FRAMEBUFFER, O_RDONLY);
    std::vector<uint16_t> fb(1024 * 310 / 2);
    ASSERT_EQ((ssize_t)(fb.size() * 2), pread(fd, fb.data(), fb.size() * 2, 0));
    close(fd);
    auto at = [&](int x, int y) { return fb[(size_t)y * 512 + x]; };
    EXPECT_EQ(0xffff, at(5, 10)) << "the field's top left is not where the visible part starts";
    EXPECT_EQ(0xffff, at(5 + 319, 10 + 239));
    EXPECT_EQ(0, at(4, 10)) << "drawn left of the visible part";
    EXPECT_EQ(0, at(5 + 320, 10)) << "drawn past the field's width";
    EXPECT_EQ(0, at(5, 9)) << "drawn above the visible part";
    EXPECT_EQ(0, at(5, 10 + 240)) << "drawn past the field's height";
    SDL_Quit();

    const struct {
        int bits, w, h;
        const char *says;
    } refused[] = {
        { 32, 320, 240, GP2X_FRAMEBUFFER " is 32 bits a pixel; the game draws 16" },
        { 8, 320, 240, GP2X_FRAMEBUFFER " is 8 bits a pixel; the game draws 16" },
        { 16, 300, 240, GP2X_FRAMEBUFFER " is 300x240, smaller than 320x240" },
        { 16, 320, 200, GP2X_FRAMEBUFFER " is 320x200, smaller than 320x240" },
    };
    for (const auto &r : refused) {
        fb_var.bits_per_pixel = r.bits;
        fb_var.xres = r.w;
        fb_var.yres = r.h;
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK));
        EXPECT_TRUE(SDL_SetVideoMode(W, H, 0, SDL_FULLSCREEN | SDL_ANYFORMAT) == NULL) << r.says;
        EXPECT_EQ(std::string(r.says), SDL_GetError());
        SDL_Quit();
    }
    fb_answers = false;
}

// What the driver says of its memory is checked before a pixel is drawn: a
// screen it places partly outside its memory, on lines too short for the
// field or at an odd byte, is refused, and the game says so on its
// video-mode line.  Offsets that overflow 32 bits are among them, as the
// handheld's own build computes in 32.
TEST_F(Gp2xPlatform, AFramebufferThatPlacesTheScreenOutsideItsMemoryIsRefused)
{
    const Uint32 EXACT = W * H * 2;
    const struct {
        const char *what;
        Uint32 xoffset, yoffset, line_length, smem_len, yres;
        bool drawn_at_start_of_row;     // accepted: where the field then starts
    } CASES[] = {
        { "an offset that wraps round 32 bits to before the memory", 0x7fffffff, 0, 640, EXACT, 240, false },
        { "lines shorter than the field", 0, 0, 512, EXACT, 240, false },
        { "one line down, in memory of exactly one screen", 0, 1, 640, EXACT, 240, false },
        { "a line offset whose bytes wrap round 32 bits", 0, 6710887, 640, EXACT, 240, false },
        { "lines of an odd length", 0, 0, 641, 641 * 240, 240, false },
        { "memory one byte short", 0, 0, 640, EXACT - 1, 240, false },
        // Double-buffered: the shown half is the second.
        { "the second of two screens", 0, 240, 640, 2 * EXACT, 480, true },
    };
    fb_answers = true;
    for (const auto &c : CASES) {
        SCOPED_TRACE(c.what);
        memset(&fb_var, 0, sizeof fb_var);
        memset(&fb_fix, 0, sizeof fb_fix);
        fb_var.xres = W;
        fb_var.yres = c.yres;
        fb_var.xoffset = c.xoffset;
        fb_var.yoffset = c.yoffset;
        fb_var.bits_per_pixel = 16;
        fb_fix.line_length = c.line_length;
        fb_fix.smem_len = c.smem_len;
        make_file(GP2X_FRAMEBUFFER, c.smem_len);
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK));
        SDL_Surface *screen = SDL_SetVideoMode(W, H, 0, SDL_FULLSCREEN | SDL_ANYFORMAT);
        if (!c.drawn_at_start_of_row) {
            EXPECT_TRUE(screen == NULL);
            EXPECT_EQ(0u, std::string(SDL_GetError()).find(GP2X_FRAMEBUFFER " shows its ")) << SDL_GetError();
        } else {
            ASSERT_TRUE(screen != NULL) << SDL_GetError();
            SDL_FillRect(screen, NULL, SDL_MapRGB(screen->format, 255, 255, 255));
            SDL_UpdateRect(screen, 0, 0, 0, 0);
            EXPECT_EQ(0, shown(0, H - 1)) << "drawn in the first screen";
            EXPECT_EQ(0xffff, shown(0, H)) << "the second screen's top left";
            EXPECT_EQ(0xffff, shown(W - 1, 2 * H - 1)) << "the second screen's bottom right";
        }
        SDL_Quit();
    }
    fb_answers = false;
}

TEST_F(Gp2xPlatform, WithNoFramebufferTheVideoModeFailsSayingWhy)
{
    unlink(GP2X_FRAMEBUFFER);
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK));
    EXPECT_TRUE(SDL_SetVideoMode(W, H, 0, SDL_FULLSCREEN | SDL_ANYFORMAT) == NULL);
    EXPECT_EQ("Couldn't open " GP2X_FRAMEBUFFER, std::string(SDL_GetError()));
}

// Each GPIO bit is the button the GP2X's SDL numbers it: a press is held
// and queued as a button-down of joystick 0, a release as a button-up.
TEST_F(Gp2xPlatform, EachButtonIsJoystickZerosAsTheGp2xsSdlNumbersIt)
{
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK));
    SDL_Joystick *pad = SDL_JoystickOpen(0);
    ASSERT_EQ(19, SDL_JoystickNumButtons(pad));
    const struct {
        unsigned offset;
        int bit;
        int button;
        const char *name;
    } buttons[] = {
        { 0x1198, 0, 0, "up" }, { 0x1198, 1, 1, "up-left" }, { 0x1198, 2, 2, "left" },
        { 0x1198, 3, 3, "down-left" }, { 0x1198, 4, 4, "down" }, { 0x1198, 5, 5, "down-right" },
        { 0x1198, 6, 6, "right" }, { 0x1198, 7, 7, "up-right" }, { 0x1184, 8, 8, "Start" },
        { 0x1184, 9, 9, "Select" }, { 0x1184, 10, 10, "L" }, { 0x1184, 11, 11, "R" }, { 0x1184, 12, 12, "A" },
        { 0x1184, 13, 13, "B" }, { 0x1184, 14, 14, "X" }, { 0x1184, 15, 15, "Y" },
        { 0x1186, 7, 16, "volume up" }, { 0x1186, 6, 17, "volume down" }, { 0x1186, 11, 18, "the stick pressed" },
    };
    EXPECT_TRUE(events().empty()) << "events with nothing pressed";
    for (const auto &b : buttons) {
        write_register(b.offset, (uint16_t)~(1u << b.bit));
        EXPECT_EQ(std::vector<std::string>({ "down " + std::to_string(b.button) }), events()) << b.name;
        for (int n = 0; n < 19; n++) {
            EXPECT_EQ(n == b.button, SDL_JoystickGetButton(pad, n)) << b.name << ": button " << n;
        }
        EXPECT_TRUE(events().empty()) << b.name << ": held, and told again";
        let_go_of_everything();
        EXPECT_EQ(std::vector<std::string>({ "up " + std::to_string(b.button) }), events()) << b.name;
        EXPECT_EQ(0, SDL_JoystickGetButton(pad, b.button)) << b.name;
    }
}

// Buttons pressed together each get their event, from button 0 up; the
// bits the game has no button for are passed over.
TEST_F(Gp2xPlatform, ButtonsPressedTogetherAreEachTold)
{
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK));
    write_register(0x1186, (uint16_t)~0x0003);
    EXPECT_TRUE(events().empty()) << "a bit that is no button";
    write_register(0x1184, (uint16_t)~(1u << 9 | 1u << 8));
    write_register(0x1198, (uint16_t)~(1u << 4));
    EXPECT_EQ(std::vector<std::string>({ "down 4", "down 8", "down 9" }), events());
    write_register(0x1184, (uint16_t)~(1u << 9));
    EXPECT_EQ(std::vector<std::string>({ "up 8" }), events());
}

// Without /dev/mem (not root, or not a GP2X) there is no pad: the game
// plays without steering, as with no joystick.
TEST_F(Gp2xPlatform, WithNoIoSpaceThereIsNoPad)
{
    unlink(GP2X_MEMORY);
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK));
    SDL_Joystick *pad = SDL_JoystickOpen(0);
    EXPECT_EQ(0, SDL_JoystickNumButtons(pad));
    EXPECT_EQ(0, SDL_JoystickGetButton(pad, 8));
    EXPECT_TRUE(events().empty());
}

// SIGINT and SIGTERM are a quit, taken at the next poll, as every SDL 1.2
// takes them; SDL_Quit gives them back.
TEST_F(Gp2xPlatform, SigtermAndSigintAreAQuit)
{
    for (int number : { SIGTERM, SIGINT }) {
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK));
        events();
        raise(number);
        EXPECT_EQ(std::vector<std::string>({ "quit" }), events()) << strsignal(number);
        SDL_Quit();
        struct sigaction now;
        sigaction(number, NULL, &now);
        EXPECT_TRUE(now.sa_handler == SIG_DFL) << strsignal(number) << " kept after SDL_Quit";
    }
}

// A pad is read only where the game asked for the joystick.
TEST_F(Gp2xPlatform, WithoutTheJoystickAskedForNoneIsRead)
{
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
    write_register(0x1184, (uint16_t)~(1u << 8));
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(0, SDL_JoystickNumButtons(SDL_JoystickOpen(0)));
}

// The clock is the time of day, which its owner may set on or back in
// play: the game's clock keeps a step on and never goes back, so a frame's
// deadline is never more than a frame away.
TEST_F(Gp2xPlatform, TheClockSetBackInPlayDoesNotStopTheGame)
{
    const Uint32 HOUR = 3600000;
    clock_set_by = 0;
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK));
    Uint32 start = SDL_GetTicks();
    clock_set_by = 2 * 3600;
    Uint32 on = SDL_GetTicks() - start;
    EXPECT_GE(on, 2 * HOUR);
    EXPECT_LT(on, 2 * HOUR + 60000);
    Uint32 deadline = SDL_GetTicks() + 30;
    clock_set_by = 3600;
    EXPECT_LE(deadline - SDL_GetTicks(), 30u) << "the clock went back an hour";
    // Back past the moment the game started, where the time of day less
    // the start is negative.
    clock_set_by = -10;
    deadline = SDL_GetTicks() + 30;
    EXPECT_LE(deadline - SDL_GetTicks(), 30u) << "the clock went back past the start";
    clock_set_by = 0;
    EXPECT_GE(SDL_GetTicks() - start, on);
}

}  // namespace
