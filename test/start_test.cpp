// Start-up: the first game, the start-up failures, the digit sheet and the
// hand-over at the end of a run.
#include "harness.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "draw.h"

int snarvel_main(int argc, char *argv[]);

namespace {

int run_main()
{
    char name[] = "snarvel";
    char *argv[] = { name, NULL };
    return snarvel_main(1, argv);
}

// Every pixel of the sheet's ten cells, in the screen's format.
std::vector<Uint32> cells_of(SDL_Surface *sheet)
{
    std::vector<Uint32> pixels;
    for (int y = 0; y < GLYPH_H; y++) {
        for (int x = 0; x < 10 * GLYPH_W; x++) {
            pixels.push_back(pixel_of(sheet, x, y));
        }
    }
    return pixels;
}

std::vector<Uint32> shipped_cells()
{
    SDL_Surface *loaded = SDL_LoadBMP(SHIPPED_DIGITS);
    SDL_Surface *converted = SDL_DisplayFormat(loaded);
    std::vector<Uint32> pixels = cells_of(converted);
    SDL_FreeSurface(converted);
    SDL_FreeSurface(loaded);
    return pixels;
}

class StartTest : public GameTest, public testing::WithParamInterface<int> {};

TEST_P(StartTest, TheFirstGameComesFromFiveRandCallsSeededWithTheTime)
{
    fake::clock_seconds = 1234567890;
    memset(&g, 0xa5, sizeof g);     // whatever main's stack held
    start(GetParam());
    srand(1234567890);
    int head_x = rand() % SCREEN_W, head_y = rand() % SCREEN_H, direction = rand() % 4;
    int target_x = rand() % (SCREEN_W - 8) + 3, target_y = rand() % (SCREEN_H - 8) + 3;
    EXPECT_EQ(head_x, g.head_x);
    EXPECT_EQ(head_y, g.head_y);
    EXPECT_EQ(direction, g.direction);
    EXPECT_EQ(target_x, g.target_x);
    EXPECT_EQ(target_y, g.target_y);
    EXPECT_EQ(0u, g.score);
    EXPECT_EQ(END_CONFIRM, g.end_mode);

    EXPECT_NE(white, black);
    EXPECT_EQ(SDL_MapRGB(screen->format, 255, 255, 255), white);
    EXPECT_EQ(SDL_MapRGB(screen->format, 0, 0, 0), black);
    // A black field with the marker alone on it; the head's pixel unpainted.
    EXPECT_EQ(17, count_pixels(white));
    EXPECT_EQ(SCREEN_W * SCREEN_H - 17, count_pixels(black));
    EXPECT_EQ(white, get_pixel(target_x, target_y));
    EXPECT_EQ(black, get_pixel(head_x, head_y));
}

INSTANTIATE_TEST_SUITE_P(Depths, StartTest, testing::Values(0, 8, 16, 24, 32));

TEST_F(GameTest, StartUpNamesTheWindowHidesTheCursorAndArmsTheClock)
{
    fake::now = 4000;
    start();
    char *title = NULL, *icon = NULL;
    SDL_WM_GetCaption(&title, &icon);
    EXPECT_STREQ("Snarvel", title);
    EXPECT_EQ(NULL, icon);
    EXPECT_EQ(0, SDL_ShowCursor(SDL_QUERY));
    EXPECT_TRUE(joystick != NULL);
    EXPECT_EQ(4030u, next_frame_tick);
}

TEST_F(GameTest, StartUpOpensAFullScreenWithTheJoystickAndShowsItBlack)
{
    fake::now = 4000;
    ASSERT_EQ(0, start_up(&g));
    // Without the joystick subsystem the handheld's pad would be dead.
    EXPECT_EQ((Uint32)(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK),
              SDL_WasInit(SDL_INIT_EVERYTHING) & (SDL_INIT_VIDEO | SDL_INIT_JOYSTICK));
    EXPECT_EQ(0, fake::video_asked_depth);
    EXPECT_EQ((Uint32)(SDL_FULLSCREEN | SDL_ANYFORMAT), fake::video_asked_flags);
    // The black field is shown whole, then the marker's box.
    ASSERT_EQ(2u, fake::updates.size());
    EXPECT_TRUE(same_rect(rect(0, 0, 0, 0), fake::updates[0]));
    EXPECT_TRUE(same_rect(rect(g.target_x - 2, g.target_y - 2, 5, 5), fake::updates[1]));
}

TEST_F(GameTest, WithoutAJoystickHeldButtonsAreNotSeen)
{
    fake::joystick_present = false;
    start_at(50, 60, DIR_RIGHT);
    // Were the game to read another handle than the null it was given,
    // these would steer it down, or end the game.
    fake::held = { BTN_DOWN, BTN_START, BTN_SELECT };
    push_button_down(BTN_DOWN);
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(FRAME_PLAYING, play_frame(&g));
    EXPECT_EQ(DIR_RIGHT, g.direction);
    EXPECT_EQ(52, g.head_x);
    EXPECT_EQ(60, g.head_y);
}

TEST_F(GameTest, ReportsAnSdlThatCannotStartAndDoesNotShutItDown)
{
    const char *driver = getenv("SDL_VIDEODRIVER");
    std::string saved = driver ? driver : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    int status = run_main();
    std::string err = testing::internal::GetCapturedStderr();
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);

    EXPECT_EQ(1, status);
    EXPECT_EQ(std::string("Unable to initialise SDL: ") + SDL_GetError() + "\n", err);
    EXPECT_GT(err.size(), strlen("Unable to initialise SDL: \n"));
    EXPECT_EQ(0, fake::sdl_quits);
}

TEST_F(GameTest, ReportsAVideoModeThatCannotBeSetAndShutsSdlDown)
{
    fake::video_mode_fails = true;
    testing::internal::CaptureStderr();
    int status = run_main();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, status);
    EXPECT_EQ("Unable to set video mode: no such mode\n", err);
    EXPECT_EQ(1, fake::sdl_quits);
}

TEST_F(GameTest, AQuitInTheFirstFrameHandsOverAfterTheFirstFullWait)
{
    fake::on_delay = [] { push_event(SDL_QUIT); };
    EXPECT_THROW(run_main(), handed_over);
    EXPECT_EQ((std::vector<Uint32>{ 30 }), fake::delays);
    EXPECT_EQ(1u, fake::execs.size());
}

TEST(HandOverDeathTest, WithoutALauncherTheProgramExitsWithStatusZero)
{
    // Forked, not started afresh: under an emulator the test binary cannot
    // be executed again directly.  SDL is down here, so no thread is running.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            fake::reset();
            fake::launcher_missing = true;
            fake::on_delay = [] { push_event(SDL_QUIT); };
            run_main();
            exit(3);    // main must not come back
        },
        testing::ExitedWithCode(0), "");
}

// Copies a file of the fuzzer's seed corpus to digits.bmp.
void use_seed(const char *name)
{
    std::ifstream in(std::string(SEED_CORPUS) + "/" + name + ".bmp", std::ios::binary);
    ASSERT_TRUE(in.good()) << name;
    std::ofstream out("digits.bmp", std::ios::binary);
    out << in.rdbuf();
}

TEST_F(GameTest, EveryValidSeedSheetIsUsed)
{
    // Each depth and header kind SDL 1.2 reads, and a top-down sheet.
    const char *names[] = { "valid-1bpp", "valid-4bpp", "valid-8bpp-palettised", "valid-16bpp-555",
                            "valid-16bpp-565-bitfields", "valid-24bpp", "valid-32bpp",
                            "valid-32bpp-bitfields", "valid-v4-header", "valid-v5-header",
                            "valid-os2-header", "valid-top-down", "valid-wider-sheet" };
    for (const char *name : names) {
        SCOPED_TRACE(name);
        scratch_dir dir;
        use_seed(name);
        testing::internal::CaptureStderr();
        start();
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        EXPECT_TRUE(digit_sheet != NULL);
        stop();
    }
}

// The digit sheet: the one in the working directory when it is usable,
// otherwise the built-in copy of the shipped one, with one line saying why.
class SheetTest : public GameTest {
protected:
    std::string start_in_scratch_dir(void (*prepare)())
    {
        scratch_dir dir;
        prepare();
        testing::internal::CaptureStderr();
        start();
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(SheetTest, AUsableSheetIsReadFromTheWorkingDirectory)
{
    std::string err = start_in_scratch_dir([] {
        SDL_Surface *sheet = make_test_sheet();
        SDL_SaveBMP(sheet, "digits.bmp");
        SDL_FreeSurface(sheet);
    });
    EXPECT_EQ("", err);
    ASSERT_TRUE(digit_sheet != NULL);
    SDL_Surface *sheet = make_test_sheet();
    SDL_Surface *converted = SDL_DisplayFormat(sheet);
    EXPECT_EQ(cells_of(converted), cells_of(digit_sheet));
    SDL_FreeSurface(converted);
    SDL_FreeSurface(sheet);
}

TEST_F(SheetTest, WhenTheBuiltInDigitsFailTooTheLineSaysSoAndTheScoreScreenStaysWhite)
{
    fake::display_format_fails = true;
    std::string err = start_in_scratch_dir([] {});
    EXPECT_EQ(0u, err.find("digits.bmp is not usable ("));
    EXPECT_NE(std::string::npos, err.find("), nor are the built-in digits (out of video memory); "
                                          "the score will be shown without digits\n"));
    EXPECT_EQ(err.size() - 1, err.find('\n'));     // one line
    EXPECT_EQ(NULL, digit_sheet);
    score_screen(1234567890);
    EXPECT_EQ(SCREEN_W * SCREEN_H, count_pixels(white));
}

TEST_F(SheetTest, UnusableSheetsGiveWayToTheBuiltInDigits)
{
    struct {
        const char *name;
        void (*prepare)();
        const char *reason;
    } cases[] = {
        { "missing", [] {}, "digits.bmp" },
        { "not a BMP", [] {
              FILE *f = fopen("digits.bmp", "wb");
              fputs("GIF89a: not what you want", f);
              fclose(f);
          }, "" },
        { "truncated", [] {
              FILE *in = fopen(SHIPPED_DIGITS, "rb");
              FILE *out = fopen("digits.bmp", "wb");
              char head[100];
              fwrite(head, 1, fread(head, 1, sizeof head, in), out);
              fclose(in);
              fclose(out);
          }, "" },
        { "too small", [] {
              SDL_Surface *sheet = make_test_sheet(40, 12);
              SDL_SaveBMP(sheet, "digits.bmp");
              SDL_FreeSurface(sheet);
          }, "40x12" },
        { "a directory", [] {
              mkdir("digits.bmp", 0700);
          }, "" },
        // What SDL's own loaders mishandle, refused before they see it.
        { "just BM", [] { use_seed("just-bm"); }, "it is not a BMP file" },
        { "a header cut short", [] { use_seed("header-cut-at-30"); }, "it ends inside its header" },
        { "an enormous size", [] { use_seed("enormous-65535x65535x32"); }, "65535x65535" },
        { "a long palette", [] { use_seed("palette-claims-too-many"); }, "its palette claims 1000 colours" },
        { "a palette past the end", [] { use_seed("palette-claims-more-than-it-holds"); },
          "it ends inside its palette" },
        { "pixels cut short", [] { use_seed("pixels-cut-short"); }, "it ends before its last row" },
        { "run-length encoded", [] { use_seed("rle8"); }, "it is compressed" },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string err = start_in_scratch_dir(c.prepare);
        EXPECT_EQ(0u, err.find("digits.bmp is not usable ("));
        EXPECT_NE(std::string::npos, err.find(c.reason));
        EXPECT_NE(std::string::npos, err.find("); using the built-in digits\n"));
        EXPECT_EQ(err.size() - 1, err.find('\n'));     // one line
        ASSERT_TRUE(digit_sheet != NULL);
        EXPECT_EQ(shipped_cells(), cells_of(digit_sheet));
        stop();
    }
}

}
