// The digit sheet: a replaced digits.bmp is drawn exactly as its file says,
// or refused with one full line and the built-in digits.  Sheets come from
// the test's own BMP writer (every bound of the check, every kind of
// run-length data) and from real image tools (SHEETS_DIR, made by
// test/make-sheets.py), and what the score screen shows is compared with an
// independent reading of the same file: the test's own (bmp.cpp), or
// Pillow's for the tools' files.
#include "harness.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "bmp.h"
#include "draw.h"
#include "sheet.h"

namespace {

// The digits in the order the score 1234567890 puts them on the screen, so position i on the
// screen maps to cell ALL_DIGITS[i] of the sheet, whose cells run from 0 to 9.
const char ALL_DIGITS[] = "1234567890";
// Opens with the bracket that closes the reason, because expect_refused puts the reason between
// "(" and this tail to build the whole line.
const char USING_BUILT_IN[] = "); using the built-in digits\n";

// A file that cannot be opened gives an empty vector and no error, so a caller that depends on the
// file has to notice the missing bytes itself.
std::vector<uint8_t> read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Binary mode keeps the bytes as given. The stream is closed when the function returns, so the
// game started afterwards finds the complete file.
void write_file(const char *path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

// Every pixel of a sheet's ten cells, in the screen's format.
std::vector<Uint32> cells_of(SDL_Surface *sheet)
{
    // Raw pixel values are collected row by row from the top, so two results can be compared only
    // if both surfaces are in the same format. Callers therefore pass surfaces that went through
    // SDL_DisplayFormat.
    std::vector<Uint32> pixels;
    for (int y = 0; y < GLYPH_H; y++) {
        for (int x = 0; x < 10 * GLYPH_W; x++) {
            pixels.push_back(pixel_of(sheet, x, y));
        }
    }
    return pixels;
}

// Call this between start and stop: SDL_DisplayFormat converts to the format of the current video
// surface, and the result is compared with a digit_sheet made for that same screen.
std::vector<Uint32> shipped_cells()
{
    SDL_Surface *loaded = SDL_LoadBMP(SHIPPED_DIGITS);
    SDL_Surface *converted = SDL_DisplayFormat(loaded);
    std::vector<Uint32> pixels = cells_of(converted);
    SDL_FreeSurface(converted);
    SDL_FreeSurface(loaded);
    return pixels;
}

// Copies a file of the fuzzer's seed corpus to digits.bmp.
void use_seed(const char *name)
{
    write_file("digits.bmp", read_file(std::string(SEED_CORPUS) + "/" + name + ".bmp"));
}

// Lets a table entry name only the fields that differ from a default bmp_layout. The defaults
// amount to 80x12 pixels at 24 bits behind a 40-byte header, a file of 14 + 40 + 80 * 3 * 12 =
// 2934 bytes.
bmp_layout sheet(const std::function<void(bmp_layout &)> &change)
{
    bmp_layout s;
    change(s);
    return s;
}

// The claimed size is spelled as the header holds it, sign included: a top-down sheet 11 high is
// "80x-11", not "80x11".
std::string size_refusal(const char *claimed)
{
    return std::string("its header claims ") + claimed + " pixels; a sheet has from 80x12 to 1024x1024";
}

// Puts a file in place, starts the game and checks what it said and what it draws. A start_ method
// comes first, since the expect_ methods read the running game's digit_sheet and screen and the
// folder recorded at the start. A test that starts the game repeatedly calls stop() between
// rounds.
class SheetTest : public GameTest {
protected:
    // Starts the game on a screen of `depth` bits in a scratch folder that
    // prepare() fills; what it said on stderr.
    std::string start_in_scratch_dir(const std::function<void()> &prepare, int depth = 32)
    {
        // Has to come before prepare(), which writes to relative paths, and has to outlive
        // start(), which looks for digits.bmp in the working directory.
        scratch_dir dir;
        prepare();
        char here[4096];
        // Asked of the system from inside the folder, so that the path has the spelling a program
        // running there gets. The final slash is included because expect_refused appends the file
        // name directly.
        folder = getcwd(here, sizeof here) ? std::string(here) + "/" : "?";
        // Capturing begins after prepare(), so that what the test's own set-up prints is not taken
        // for something the game said.
        testing::internal::CaptureStderr();
        start(depth);
        return testing::internal::GetCapturedStderr();
    }

    // The scratch folder of the last start, as the game names it.
    std::string folder;

    std::string start_with_sheet(const std::vector<uint8_t> &bytes, int depth = 32)
    {
        // The lambda runs inside the scratch folder, which is why a bare file name is enough. It
        // may capture by reference because it is called before this function returns.
        return start_in_scratch_dir([&] { write_file("digits.bmp", bytes); }, depth);
    }

    // The score screen of a ten-digit score shows each cell of `picture`
    // (0xRRGGBB, top row first), each channel within `tolerance`.
    void expect_score_screen_shows(const std::function<uint32_t(int, int)> &picture, int tolerance = 0)
    {
        // ASSERT_TRUE returns from this helper alone: the calling test goes on, and so still
        // reaches its stop().
        ASSERT_TRUE(digit_sheet != NULL);
        // Ten different digits put all ten cells on the screen in a single drawing, and the number
        // still fits a Uint32, whose largest value is 4294967295.
        score_screen(1234567890);
        int wrong = 0;
        std::string first;
        for (int i = 0; i < 10; i++) {
            int digit = ALL_DIGITS[i] - '0';
            for (int y = 0; y < GLYPH_H; y++) {
                for (int x = 0; x < GLYPH_W; x++) {
                    Uint8 r, g, b;
                    // Ten cells of 8 by 12 centred on 320 by 240 start at (320 - 80) / 2 = 120 and
                    // (240 - 12) / 2 = 114. For i = 0 the digit is 1, so screen columns 120 to 127
                    // are held against sheet columns 8 to 15; for i = 9 it is 0, so columns 192 to
                    // 199 are held against 0 to 7.
                    SDL_GetRGB(get_pixel(120 + 8 * i + x, 114 + y), screen->format, &r, &g, &b);
                    uint32_t want = picture(8 * digit + x, y);
                    int dr = abs(r - (int)(want >> 16)), dg = abs(g - (int)(want >> 8 & 255)),
                        db = abs(b - (int)(want & 255));
                    // The largest of the three channel errors decides. The increment is reached
                    // only for a pixel out of tolerance, so the count is of wrong pixels and the
                    // body runs just for the first of them.
                    if (std::max(dr, std::max(dg, db)) > tolerance && wrong++ == 0) {
                        std::ostringstream where;
                        where << "sheet pixel (" << 8 * digit + x << ", " << y << ") shows " << std::hex
                              << (r << 16 | g << 8 | b) << ", not " << want;
                        first = where.str();
                    }
                }
            }
        }
        // One failure with a count and a first example, rather than up to 10 * 8 * 12 = 960
        // separate ones.
        EXPECT_EQ(0, wrong) << wrong << " of 960 pixels wrong; the first: " << first;
    }

    // The game scales a channel of fewer than 8 bits to the full range,
    // rounded, where the test's reader repeats its bits (as image tools
    // do): they differ by 1 at most.  (By a shift, 5-bit white would show
    // as 248, 7 off.)
    void expect_score_screen_shows(const bmp_picture &picture)
    {
        // The allowance of 1 is really needed: 3 of 31 is 24.7, shown as 25 by rounding, while
        // repeating its bits gives 24. Channels of 8 bits get no allowance, as nothing is scaled.
        expect_score_screen_shows([&](int x, int y) { return picture.at(x, y); },
                                  picture.channel_bits < 8 ? 1 : 0);
    }

    // The line said, in full, and the built-in digits in use.
    void expect_refused(const std::string &said, const std::string &reason)
    {
        // Comparing the whole captured text, not a part of it, also proves that nothing else was
        // said and that the line came just once.
        EXPECT_EQ("snarvel: " + folder + "digits.bmp is not usable (" + reason + USING_BUILT_IN, said);
        ASSERT_TRUE(digit_sheet != NULL);
        // The fallback is compared pixel by pixel with the shipped file, so a half-loaded sheet
        // left in use after the message would be caught.
        EXPECT_EQ(shipped_cells(), cells_of(digit_sheet));
    }

    // A sheet the game should draw as the independent reading says, or
    // refuse for `refusal`.
    void expect_outcome(const std::vector<uint8_t> &bytes, const std::string &refusal)
    {
        // Leaves the game running, since both branches inspect its state; the caller stops it.
        std::string said = start_with_sheet(bytes);
        if (!refusal.empty()) {
            expect_refused(said, refusal);
            return;
        }
        // A usable sheet must be taken silently. Without this check a sheet wrongly refused would
        // show up merely as wrong pixels, with the game's reason lost.
        EXPECT_EQ("", said);
        bmp_picture picture;
        std::string why;
        // The same bytes go through the test's reader, so the expected picture does not depend on
        // the code being tested. If that reader fails, there is nothing to compare with and the
        // check ends here.
        ASSERT_TRUE(decode_bmp(bytes.data(), bytes.size(), picture, why)) << "the test's reader: " << why;
        expect_score_screen_shows(picture);
    }
};

// Each bound is tried from both sides where it has two, since a check that is too strict is as
// wrong as one that is too loose. An accepted layout must also be drawn right, so being let
// through is not enough.
TEST_F(SheetTest, TheCheckHoldsEveryBoundAndNoMore)
{
    struct {
        const char *name;
        // A cut drops bytes from the end, so the table writes it as full size less what stays.
        // 2934 - 30 keeps 30 bytes, 16 of them header. 3906 - 60 keeps 60, where the masks take
        // bytes 54 to 65. 960 + 1024 - 100 keeps the headers and the first 100 bytes of a
        // 1024-byte palette.
        bmp_layout layout;
        std::string refusal;    // empty: drawn as the file says
    } cases[] = {
        // Sizes, one pixel inside and one outside each bound.
        { "80 wide", sheet([](bmp_layout &) {}), "" },
        { "79 wide", sheet([](bmp_layout &s) { s.width = 79; }), size_refusal("79x12") },
        { "11 high", sheet([](bmp_layout &s) { s.height = 11; }), size_refusal("80x11") },
        { "12 high, top-down", sheet([](bmp_layout &s) { s.height = -12; }), "" },
        { "11 high, top-down", sheet([](bmp_layout &s) { s.height = -11; }), size_refusal("80x-11") },
        { "1024 wide", sheet([](bmp_layout &s) { s.width = 1024; s.bpp = 1; }), "" },
        { "1025 wide", sheet([](bmp_layout &s) { s.width = 1025; s.bpp = 1; }), size_refusal("1025x12") },
        { "2000 wide", sheet([](bmp_layout &s) { s.width = 2000; s.bpp = 1; }), size_refusal("2000x12") },
        { "1024 high", sheet([](bmp_layout &s) { s.height = 1024; s.bpp = 1; }), "" },
        { "1025 high", sheet([](bmp_layout &s) { s.height = 1025; s.bpp = 1; }), size_refusal("80x1025") },
        { "1024 high, top-down", sheet([](bmp_layout &s) { s.height = -1024; s.bpp = 1; }), "" },
        { "1025 high, top-down", sheet([](bmp_layout &s) { s.height = -1025; s.bpp = 1; }),
          size_refusal("80x-1025") },
        // Every kind of header, with plain pixels and with a palette behind it.
        { "OS/2's 12-byte header", sheet([](bmp_layout &s) { s.header = 12; }), "" },
        { "OS/2's 12-byte header, 8 bits", sheet([](bmp_layout &s) { s.header = 12; s.bpp = 8; }), "" },
        { "OS/2's 12-byte header, 4 bits", sheet([](bmp_layout &s) { s.header = 12; s.bpp = 4; }), "" },
        { "52-byte header", sheet([](bmp_layout &s) { s.header = 52; }), "" },
        { "52-byte header, 8 bits", sheet([](bmp_layout &s) { s.header = 52; s.bpp = 8; }), "" },
        { "56-byte header", sheet([](bmp_layout &s) { s.header = 56; }), "" },
        { "56-byte header, 4 bits", sheet([](bmp_layout &s) { s.header = 56; s.bpp = 4; }), "" },
        { "108-byte header", sheet([](bmp_layout &s) { s.header = 108; }), "" },
        { "108-byte header, 1 bit", sheet([](bmp_layout &s) { s.header = 108; s.bpp = 1; }), "" },
        { "124-byte header", sheet([](bmp_layout &s) { s.header = 124; }), "" },
        { "124-byte header, 8 bits", sheet([](bmp_layout &s) { s.header = 124; s.bpp = 8; }), "" },
        { "64-byte header", sheet([](bmp_layout &s) { s.header = 64; }), "its header is of an unknown kind" },
        { "41-byte header", sheet([](bmp_layout &s) { s.header = 41; }), "its header is of an unknown kind" },
        { "header cut short", sheet([](bmp_layout &s) { s.cut = 2934 - 30; }), "it ends inside its header" },
        { "second magic byte wrong", sheet([](bmp_layout &s) { s.magic[1] = 'N'; }), "it is not a BMP file" },
        // Depths and compressions.
        { "7 bits", sheet([](bmp_layout &s) { s.bpp = 7; s.pixels.assign(1000, 0); }), "it has 7 bits per pixel" },
        { "JPEG inside", sheet([](bmp_layout &s) { s.compression = 4; }),
          "it is compressed in a way the game does not read (method 4)" },
        { "run-length 8 at 4 bits", sheet([](bmp_layout &s) { s.bpp = 4; s.compression = 1; }),
          "its compression (method 1) does not go with 4 bits per pixel" },
        { "run-length 4 at 8 bits", sheet([](bmp_layout &s) { s.bpp = 8; s.compression = 2; }),
          "its compression (method 2) does not go with 8 bits per pixel" },
        { "run-length top-down", sheet([](bmp_layout &s) { s.bpp = 8; s.compression = 1; s.height = -12; }),
          "it is run-length encoded and top-down, which BMP does not allow" },
        // Colour masks.
        { "16 bits, 5-6-5 masks", sheet([](bmp_layout &s) { s.bpp = 16; s.compression = 3; s.masks = { 0xf800, 0x07e0, 0x001f }; }), "" },
        { "16 bits, 5-5-5 masks", sheet([](bmp_layout &s) { s.bpp = 16; s.compression = 3; s.masks = { 0x7c00, 0x03e0, 0x001f }; }), "" },
        { "16 bits, no masks", sheet([](bmp_layout &s) { s.bpp = 16; }), "" },
        { "32 bits, masks", sheet([](bmp_layout &s) { s.bpp = 32; s.compression = 3; s.masks = { 0xff0000, 0xff00, 0xff }; }), "" },
        { "32 bits, masks blue first", sheet([](bmp_layout &s) { s.bpp = 32; s.compression = 3; s.masks = { 0xff, 0xff00, 0xff0000 }; }), "" },
        { "32 bits, masks and alpha in a V5 header", sheet([](bmp_layout &s) { s.bpp = 32; s.compression = 3; s.header = 124; s.masks = { 0xff0000, 0xff00, 0xff, 0xff000000 }; }), "" },
        { "32 bits, no masks", sheet([](bmp_layout &s) { s.bpp = 32; }), "" },
        { "24 bits, masks", sheet([](bmp_layout &s) { s.compression = 3; s.masks = { 0xff0000, 0xff00, 0xff }; }),
          "its compression (method 3) does not go with 24 bits per pixel" },
        { "masks that overlap", sheet([](bmp_layout &s) { s.bpp = 32; s.compression = 3; s.masks = { 0xff0000, 0xffff00, 0xff }; }),
          "its colour masks are not separate channels of at most 8 bits" },
        { "a 9-bit mask", sheet([](bmp_layout &s) { s.bpp = 32; s.compression = 3; s.masks = { 0x1ff0000, 0xff00, 0xff }; }),
          "its colour masks are not separate channels of at most 8 bits" },
        { "a mask in two pieces", sheet([](bmp_layout &s) { s.bpp = 16; s.compression = 3; s.masks = { 0xf00f, 0x0ff0, 0 }; }),
          "its colour masks are not separate channels of at most 8 bits" },
        { "an empty mask", sheet([](bmp_layout &s) { s.bpp = 32; s.compression = 3; s.masks = { 0xff0000, 0, 0xff }; }),
          "its colour masks are not separate channels of at most 8 bits" },
        { "alpha over red", sheet([](bmp_layout &s) { s.bpp = 32; s.compression = 3; s.header = 124; s.masks = { 0xff0000, 0xff00, 0xff, 0x0ff000 }; }),
          "its colour masks are not separate channels of at most 8 bits" },
        { "alpha over blue alone", sheet([](bmp_layout &s) { s.bpp = 32; s.compression = 3; s.header = 124; s.masks = { 0xff0000, 0xff00, 0xff, 0xff }; }),
          "its colour masks are not separate channels of at most 8 bits" },
        { "two byte-wide masks alike", sheet([](bmp_layout &s) { s.bpp = 32; s.compression = 3; s.masks = { 0xff00, 0xff00, 0xff }; }),
          "its colour masks are not separate channels of at most 8 bits" },
        { "a 16-bit mask above bit 15", sheet([](bmp_layout &s) { s.bpp = 16; s.compression = 3; s.masks = { 0x1f0000, 0x07e0, 0x001f }; }),
          "its colour masks are not separate channels of at most 8 bits" },
        // A 52-byte header holds three masks and no alpha: what follows it
        // is the first pixel, whose top byte no mask names.
        { "32 bits, masks in a 52-byte header, the first pixel's top byte set", sheet([](bmp_layout &s) {
              // A 56-byte header would have its alpha mask in the very four bytes that hold the
              // first pixel here. Reading them as a mask would give one that overlaps the colours,
              // and a good sheet would be refused.
              s.bpp = 32; s.compression = 3; s.header = 52; s.masks = { 0xff0000, 0xff00, 0xff };
              for (int r = 0; r < 12; r++) {
                  for (int x = 0; x < 80; x++) {
                      // File rows run from the bottom, so row r of the data is picture row 11 - r.
                      // The top byte is set in each pixel and must make no difference to what is
                      // drawn.
                      uint32_t v = sheet_pattern(x, 11 - r, 32, 0) | 0xff000000;
                      for (int i = 0; i < 4; i++) {
                          // Lowest byte first, as BMP stores its numbers. At 4 bytes a pixel a row
                          // is 320 bytes, a multiple of 4, so no padding is due.
                          s.pixels.push_back((uint8_t)(v >> 8 * i));
                      }
                  }
              }
          }), "" },
        { "masks where the pixels start", sheet([](bmp_layout &s) { s.bpp = 32; s.compression = 3; s.masks = { 0xff0000, 0xff00, 0xff }; s.offset_change = -12; }),
          "its pixels start inside its colour masks" },
        { "masks cut short", sheet([](bmp_layout &s) { s.bpp = 32; s.compression = 3; s.masks = { 0xff0000, 0xff00, 0xff }; s.cut = 3906 - 60; }),
          "it ends inside its colour masks" },
        // Palettes: full, and one colour too many, at each depth.
        { "1 bit, 2 colours", sheet([](bmp_layout &s) { s.bpp = 1; }), "" },
        { "1 bit, 3 colours", sheet([](bmp_layout &s) { s.bpp = 1; s.colours = 3; }),
          "its palette claims 3 colours for 1 bits per pixel" },
        { "4 bits, 16 colours", sheet([](bmp_layout &s) { s.bpp = 4; }), "" },
        { "4 bits, 17 colours", sheet([](bmp_layout &s) { s.bpp = 4; s.colours = 17; }),
          "its palette claims 17 colours for 4 bits per pixel" },
        { "8 bits, 256 colours", sheet([](bmp_layout &s) { s.bpp = 8; }), "" },
        { "8 bits, 257 colours", sheet([](bmp_layout &s) { s.bpp = 8; s.colours = 257; }),
          "its palette claims 257 colours for 8 bits per pixel" },
        { "8 bits, 16 colours", sheet([](bmp_layout &s) { s.bpp = 8; s.colours = 16; }), "" },
        { "8 bits, a full palette claimed as 0", sheet([](bmp_layout &s) { s.bpp = 8; s.claimed = 0; }), "" },
        { "a pixel past a 16-colour palette", sheet([](bmp_layout &s) { s.bpp = 8; s.colours = 16; s.pixels.assign(960, 3); s.pixels[500] = 16; }),
          "a pixel's colour lies outside its palette" },
        { "a pixel past a 4-colour palette at 4 bits", sheet([](bmp_layout &s) { s.bpp = 4; s.colours = 4; s.pixels.assign(480, 0x21); s.pixels[7] = 0x14; }),
          "a pixel's colour lies outside its palette" },
        { "a pixel past the palette in the last row the file holds", sheet([](bmp_layout &s) { s.bpp = 8; s.colours = 16; s.pixels.assign(960, 3); s.pixels[959] = 16; }),
          "a pixel's colour lies outside its palette" },
        // 81 pixels of 1 bit: the last one is in the row's eleventh byte,
        // and the rest of that byte and the twelfth are padding.
        { "1 bit, 81 wide, one colour, the last pixel past it", sheet([](bmp_layout &s) {
              // Rows are 12 bytes: 81 bits need 11, rounded up to a multiple of 4. Byte 10 holds
              // pixel 80 in its top bit, so 0x80 gives that pixel index 1, where a palette of one
              // colour has index 0 alone.
              s.bpp = 1; s.width = 81; s.colours = 1; s.pixels.assign(12 * 12, 0); s.pixels[5 * 12 + 10] = 0x80; }),
          "a pixel's colour lies outside its palette" },
        { "1 bit, 81 wide, one colour, the padding bits set", sheet([](bmp_layout &s) {
              s.bpp = 1; s.width = 81; s.colours = 1; s.pixels.assign(12 * 12, 0);
              // The counterpart of the case above: 0x7f sets the seven bits below pixel 80 and
              // 0xff the last byte, so only padding is set. A check that looked at whole bytes
              // would refuse this sheet.
              for (int r = 0; r < 12; r++) { s.pixels[r * 12 + 10] = 0x7f; s.pixels[r * 12 + 11] = 0xff; } }), "" },
        { "a palette claimed longer than the file", sheet([](bmp_layout &s) { s.bpp = 8; s.cut = 960 + 1024 - 100; }),
          "it ends inside its palette" },
        // Rows and where the pixels start.
        { "81 wide, rows padded", sheet([](bmp_layout &s) { s.width = 81; }), "" },
        { "81 wide, rows not padded", sheet([](bmp_layout &s) { s.width = 81; s.padded = false; }),
          "it ends before its last row of pixels" },
        { "1 bit, rows not padded", sheet([](bmp_layout &s) { s.bpp = 1; s.padded = false; }),
          "it ends before its last row of pixels" },
        { "one byte short", sheet([](bmp_layout &s) { s.cut = 1; }), "it ends before its last row of pixels" },
        { "pixels inside the header", sheet([](bmp_layout &s) { s.offset_change = -1; }),
          "its pixels start inside its header" },
        { "pixels inside the palette", sheet([](bmp_layout &s) { s.bpp = 8; s.offset_change = -4; }),
          "its pixels start inside its palette" },
        { "pixels past the end", sheet([](bmp_layout &s) { s.offset_change = 1000000; }),
          "it ends before its last row of pixels" },
        { "24 bits, a gap before the pixels", sheet([](bmp_layout &s) { s.gap = 16; }), "" },
        { "8 bits, a gap before the pixels", sheet([](bmp_layout &s) { s.bpp = 8; s.gap = 6; }), "" },
        { "16 bits, a gap before the pixels", sheet([](bmp_layout &s) { s.bpp = 16; s.gap = 4; }),
          "its pixels do not follow its header, as they must at 16 and 32 bits" },
        { "32 bits, a gap before the pixels", sheet([](bmp_layout &s) { s.bpp = 32; s.gap = 12; }),
          "its pixels do not follow its header, as they must at 16 and 32 bits" },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An ASSERT that fails in here returns from expect_outcome and not from the loop, so
        // stop() still runs and the remaining cases are tried.
        expect_outcome(make_bmp(c.layout), c.refusal);
        stop();
    }
}

// Run-length data for an 80x12 sheet, rows from the bottom.
std::vector<uint8_t> run_length_sheet(int bpp, const std::vector<uint8_t> &data, int colours = -1)
{
    // Width and height stay at the default 80 by 12, so the encoded data has to describe rows of
    // 80 pixels. It replaces the plain pixels and may be malformed on purpose.
    return make_bmp(sheet([&](bmp_layout &s) {
        s.bpp = bpp;
        // Method 1 is the 8-bit run-length encoding and method 2 the 4-bit one; the other pairings
        // are refused before any run is read.
        s.compression = bpp == 8 ? 1 : 2;
        s.colours = colours;
        s.pixels = data;
    }));
}

// An index grid (rows from the top) as the palette shows it.
std::function<uint32_t(int, int)> shown(const std::vector<std::vector<int> > &grid)
{
    // The grid is captured by value, so the returned function stays valid after the caller's grid
    // has gone. The row index comes first, while the function takes x first.
    return [grid](int x, int y) { return palette_colour(grid[y][x], 0); };
}

// The expected grid is filled in alongside the encoded data, so each put_ call has to be matched
// by the same pixels in the grid. Changing one without the other breaks the test.
TEST_F(SheetTest, RunLengthSheetsAreExpandedAsTheyWereEncoded)
{
    // Runs, pixels as they stand (odd and even counts, so with and without
    // padding), moves, and an early end of the picture leaving colour 0.
    for (int bpp : { 8, 4 }) {
        SCOPED_TRACE(bpp);
        // Starting from colour 0 matters: it is what pixels skipped by a move or an early end are
        // expected to show, and nothing writes to the top row of the grid below.
        std::vector<std::vector<int> > grid(12, std::vector<int>(80, 0));
        std::vector<uint8_t> data;
        // Run-length rows are stored from the bottom, so the encoding starts at row 11. Ten rows
        // are filled here, and rows 1 and 0 are left for the moves below.
        for (int y = 11; y >= 2; y--) {
            int x = 0;
            for (int d = 0; d < 10; d++, x += 8) {
                // Both values stay within 0 to 15, so that they fit a 4-bit pixel and the palette
                // of 16. For y = 11 and d = 0 they are 11 and 1.
                int a = (d + y) % 16, b = (d * 3 + 1) % 16;
                if (d % 3 == 0) {           // a run of one value, or two alternating at 4 bits
                    // A run's length counts pixels, but at 4 bits its value byte holds two that
                    // alternate, high half first: 11 and 1 make 0xb1, which expands to 11, 1, 11,
                    // 1 and so on. At 8 bits the byte is one index.
                    put_run(data, 8, bpp == 8 ? a : a << 4 | b);
                    for (int i = 0; i < 8; i++) {
                        grid[y][x + i] = bpp == 8 || i % 2 == 0 ? a : b;
                    }
                } else if (d % 3 == 1) {    // 3 and 5 as they stand
                    // Literal data is padded to an even number of bytes. Three pixels take 3 bytes
                    // and a pad at 8 bits, but 2 bytes and no pad at 4; five take 5 or 3 bytes,
                    // padded either way. A reader that gets the padding wrong loses its place in
                    // what follows.
                    put_literal(data, { a, b, a }, bpp);
                    put_literal(data, { b, a, b, a, 15 }, bpp);
                    std::vector<int> row = { a, b, a, b, a, b, a, 15 };
                    std::copy(row.begin(), row.end(), grid[y].begin() + x);
                } else {                    // 4 as they stand, then a run of 4
                    // Four pixels need no padding at either depth, and the run directly after them
                    // shows that no byte was skipped. Literals start at three pixels because the
                    // counts 0, 1 and 2 after a zero byte are the codes for end of row, end of
                    // picture and move.
                    put_literal(data, { b, b, a, 1 }, bpp);
                    put_run(data, 4, bpp == 8 ? 2 : 2 << 4 | 2);
                    std::vector<int> row = { b, b, a, 1, 2, 2, 2, 2 };
                    std::copy(row.begin(), row.end(), grid[y].begin() + x);
                }
            }
            // Goes back to column 0 and one row up. After the last pass, for y = 2, the position
            // is the start of row 1.
            put_end_of_row(data);
        }
        // Row 1 from the top: a run, a move 4 right, a run; then a move one
        // row up, which leaves the rest of that row and the top row at 0.
        put_run(data, 3, bpp == 8 ? 7 : 7 << 4 | 7);
        // The run before ended at column 3, so this goes to column 7 and leaves columns 3 to 6
        // untouched.
        put_move(data, 4, 0);
        put_run(data, 2, bpp == 8 ? 9 : 9 << 4 | 9);
        // From column 9 of row 1 to column 14 of row 0, as a positive second number moves up the
        // picture. Nothing is drawn there before the picture ends.
        put_move(data, 5, 1);
        put_end_of_picture(data);
        for (int x = 0; x < 80; x++) {
            // The three runs and moves written out as columns: 0 to 2 hold 7, 7 and 8 hold 9, and
            // the rest stay 0.
            grid[1][x] = x < 3 ? 7 : x >= 7 && x < 9 ? 9 : 0;
        }
        std::vector<uint8_t> bytes = run_length_sheet(bpp, data, 16);
        EXPECT_EQ("", start_with_sheet(bytes));
        // Checked against the grid written by hand first, and then against the test's own reader,
        // so the reader's run-length code is itself tested here before other tests lean on it.
        expect_score_screen_shows(shown(grid));
        bmp_picture picture;
        std::string why;
        ASSERT_TRUE(decode_bmp(bytes.data(), bytes.size(), picture, why)) << why;
        expect_score_screen_shows(picture);
        stop();
    }
}

// Two moves that end exactly at the end of a row are among the cases and must be accepted, as they
// mark the edge between a legal move and a refused one.
TEST_F(SheetTest, MalformedRunLengthSheetsAreRefusedWithTheirReason)
{
    // Fills whole rows from the bottom and then adds the tail. With 12 rows the position is
    // already above the picture; with 5 it is on row 5, and a move of 7 up reaches row 12, one
    // beyond the last row, 11.
    auto rows_then = [](int rows, const std::vector<uint8_t> &tail) {
        std::vector<uint8_t> data;
        for (int y = 0; y < rows; y++) {
            put_run(data, 80, 1);
            put_end_of_row(data);
        }
        data.insert(data.end(), tail.begin(), tail.end());
        return data;
    };
    // Lets a table entry build its data in place with the put_ helpers, which append to a vector
    // and so cannot be used as an initializer directly.
    auto bytes = [](const std::function<void(std::vector<uint8_t> &)> &fill) {
        std::vector<uint8_t> data;
        fill(data);
        return data;
    };
    // Each of these reasons serves several cases, so a change to the game's wording is made here
    // once.
    const std::string past_row = "a run of its run-length pixels goes past the end of a row";
    const std::string past_top = "its run-length pixels go on past the last row";
    const std::string bad_move = "a move in its run-length pixels goes nowhere or leaves the picture";
    const std::string early = "its run-length pixels end early";
    struct {
        const char *name;
        int bpp;
        // A run of length 0 writes an escape by hand: put_run(d, 0, 6) announces six literal
        // pixels, of which two follow, and put_run(d, 0, 2) a move, of which one byte of two
        // follows. For row ends the sums decide: 10 + 70 = 80 is accepted, while 10 + 71, 79 + 2
        // and 78 + 3 are each 81 and refused.
        std::vector<uint8_t> data;
        std::string refusal;
        int colours;
    } cases[] = {
        { "a run past the end of a row", 8, bytes([](auto &d) { put_run(d, 81, 1); put_end_of_picture(d); }), past_row, -1 },
        { "a run past the end of a row at 4 bits", 4, bytes([](auto &d) { put_run(d, 79, 1); put_run(d, 2, 1); put_end_of_picture(d); }), past_row, -1 },
        { "pixels as they stand past the end of a row", 8, bytes([](auto &d) { put_run(d, 78, 1); put_literal(d, { 1, 2, 3 }, 8); put_end_of_picture(d); }), past_row, -1 },
        { "a run after the last row", 8, rows_then(12, bytes([](auto &d) { put_run(d, 1, 1); put_end_of_picture(d); })), past_top, -1 },
        { "a row end after the last row", 8, rows_then(12, bytes([](auto &d) { put_end_of_row(d); put_end_of_picture(d); })), past_top, -1 },
        { "a move past the end of a row", 8, bytes([](auto &d) { put_run(d, 10, 1); put_move(d, 71, 0); put_end_of_picture(d); }), bad_move, -1 },
        { "a move past the last row", 8, rows_then(5, bytes([](auto &d) { put_move(d, 0, 7); put_end_of_picture(d); })), bad_move, -1 },
        { "a move that goes nowhere", 4, bytes([](auto &d) { put_move(d, 0, 0); put_end_of_picture(d); }), bad_move, -1 },
        { "a move that ends at the end of a row", 8, bytes([](auto &d) { put_run(d, 10, 1); put_move(d, 70, 0); put_end_of_picture(d); }), "", -1 },
        { "a move that ends at the end of a row at 4 bits", 4, bytes([](auto &d) { put_run(d, 10, 0x11); put_move(d, 70, 0); put_end_of_row(d); put_run(d, 80, 0x22); put_end_of_picture(d); }), "", -1 },
        { "no end of the picture", 8, rows_then(12, {}), early, -1 },
        { "the file ends inside a pair", 8, bytes([](auto &d) { put_run(d, 8, 1); d.push_back(8); }), early, -1 },
        { "the file ends inside pixels as they stand", 8, bytes([](auto &d) { put_run(d, 0, 6); d.push_back(1); d.push_back(2); }), early, -1 },
        { "the file ends before their padding", 4, bytes([](auto &d) { put_run(d, 0, 5); d.push_back(0x12); d.push_back(0x34); d.push_back(0x50); }), early, -1 },
        { "the file ends inside a move", 8, bytes([](auto &d) { put_run(d, 0, 2); d.push_back(3); }), early, -1 },
        { "a run past a 16-colour palette", 8, bytes([](auto &d) { put_run(d, 4, 200); put_end_of_picture(d); }), "a pixel's colour lies outside its palette", 16 },
        { "pixels as they stand past a 4-colour palette", 4, bytes([](auto &d) { put_literal(d, { 1, 2, 9 }, 4); put_end_of_picture(d); }), "a pixel's colour lies outside its palette", 4 },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        expect_outcome(run_length_sheet(c.bpp, c.data, c.colours), c.refusal);
        stop();
    }
}

TEST_F(SheetTest, ColourMasksInAnyOrderAreDrawnAsTheFileSaysOnTheDesktopsAndTheHandheldsScreens)
{
    // Classic SDL reads any masks right, but its converters took some orders
    // of the channels for others: red where the screen has it and blue in
    // the top byte came out with the alpha byte for blue.  So every order of
    // three byte-wide channels, and 16-bit channels in several orders, on a
    // 32-bit screen and on the handheld's 16-bit one.
    std::vector<std::pair<int, std::vector<uint32_t> > > layouts;
    // The four byte positions of a 32-bit pixel. Three are given to channels and one is left over,
    // which may be any of the four, not just the top one.
    const uint32_t bytes[] = { 0xff, 0xff00, 0xff0000, 0xff000000 };
    for (uint32_t r : bytes) {
        for (uint32_t g : bytes) {
            for (uint32_t b : bytes) {
                // Of the 64 combinations this keeps the 4 * 3 * 2 = 24 in which no two channels
                // share a byte; the others would be refused as overlapping.
                if (r != g && r != b && g != b) {
                    layouts.push_back({ 32, { r, g, b } });
                }
            }
        }
    }
    for (std::vector<uint32_t> masks : std::vector<std::vector<uint32_t> >{
             { 0xf800, 0x07e0, 0x001f }, { 0x001f, 0x07e0, 0xf800 }, { 0x07e0, 0xf800, 0x001f },
             { 0x7c00, 0x03e0, 0x001f }, { 0x001f, 0x03e0, 0x7c00 }, { 0x0f00, 0x00f0, 0x000f },
             { 0x000f, 0x00f0, 0x0f00 } }) {
        // Seven of these join the 24 above, so 31 layouts are each tried on two screens.
        layouts.push_back({ 16, masks });
    }
    for (int depth : { 32, 16 }) {
        for (auto &layout : layouts) {
            std::ostringstream name;
            // std::hex comes last on purpose: the depths before it print in decimal and the masks
            // after it in hexadecimal.
            name << depth << "-bit screen, " << layout.first << "-bit sheet, masks" << std::hex;
            for (uint32_t mask : layout.second) {
                name << " " << mask;
            }
            SCOPED_TRACE(name.str());
            std::vector<uint8_t> file = make_bmp(sheet([&](bmp_layout &s) {
                s.bpp = layout.first;
                s.compression = 3;
                s.masks = layout.second;
            }));
            bmp_picture picture;
            std::string why;
            ASSERT_TRUE(decode_bmp(file.data(), file.size(), picture, why)) << why;
            EXPECT_EQ("", start_with_sheet(file, depth));
            // A 16-bit screen keeps five bits of red and blue.
            int tolerance = depth == 16 ? 7 : picture.channel_bits < 8 ? 1 : 0;
            // The tolerance is passed explicitly because the overload that takes a picture looks
            // at the sheet's depth alone and would allow nothing for what a 16-bit screen drops.
            expect_score_screen_shows([&](int x, int y) { return picture.at(x, y); }, tolerance);
            stop();
        }
    }
}

// A channel of five or six bits is scaled to the full range and rounded,
// as the README says: full scale is 255, so that a white cell is as white
// as the score screen; 16 of 31 is 132.  Cell d's pixels all hold the
// d-th value of the table, in red, green and blue alike.
TEST_F(SheetTest, ChannelsOfFewerBitsAreScaledToTheFullRangeAndRounded)
{
    // A channel value as the file stores it, beside the value from 0 to 255 that the screen must
    // show for it.
    struct level {
        uint32_t value;
        int shown;
    };
    // Each entry is value * 255 / 31, rounded to the nearest: 3 gives 24.7 and so 25, 15 gives
    // 123.4 and so 123. Values near the middle and the top are included because cutting off
    // instead of rounding, or shifting, goes wrong there.
    const level five[10] = { { 0, 0 }, { 1, 8 }, { 3, 25 }, { 15, 123 }, { 16, 132 },
                             { 17, 140 }, { 29, 239 }, { 30, 247 }, { 31, 255 }, { 31, 255 } };
    // The same with 63 as full scale: 32 gives 129.5 and a little, so 130, and 31 gives 125.5 less
    // a little, so 125.
    const level six[10] = { { 0, 0 }, { 1, 4 }, { 31, 125 }, { 32, 130 }, { 33, 134 },
                            { 61, 247 }, { 62, 251 }, { 63, 255 }, { 63, 255 }, { 63, 255 } };
    struct layout {
        const char *name;
        uint32_t compression;
        std::vector<uint32_t> masks;
    } layouts[] = {
        { "5-6-5 masks", 3, { 0xf800, 0x07e0, 0x001f } },
        { "5-5-5 masks", 3, { 0x7c00, 0x03e0, 0x001f } },
        { "plain 16 bits, 5-5-5", 0, { 0x7c00, 0x03e0, 0x001f } },
    };
    for (const layout &l : layouts) {
        SCOPED_TRACE(l.name);
        // Counts the zero bits below the mask: 11 for 0xf800, 5 for 0x07e0, 0 for 0x001f. The loop
        // ends only at a set bit, so a mask must not be 0.
        auto shift = [](uint32_t mask) { int n = 0; while (!(mask >> n & 1)) n++; return n; };
        bool six_bit_green = l.masks[1] == 0x07e0;
        std::vector<uint8_t> pixels;
        // All twelve rows are alike, so the order of rows in the file plays no part here.
        for (int r = 0; r < 12; r++) {
            for (int x = 0; x < 80; x++) {
                const level &c = five[x / 8];
                const level &g = six_bit_green ? six[x / 8] : five[x / 8];
                // Cell 4 under 5-6-5 masks: 16 << 11 | 32 << 5 | 16 is 0x8410, to be shown as 132,
                // 130, 132. Under 5-5-5 masks green is 16 as well, giving 0x4210 and 132 in all
                // three channels.
                uint32_t v = c.value << shift(l.masks[0]) | g.value << shift(l.masks[1]) | c.value << shift(l.masks[2]);
                // Low byte first. A row is 80 * 2 = 160 bytes, already a multiple of 4, so it
                // needs no padding.
                pixels.push_back((uint8_t)v);
                pixels.push_back((uint8_t)(v >> 8));
            }
        }
        EXPECT_EQ("", start_with_sheet(make_bmp(sheet([&](bmp_layout &s) {
            s.bpp = 16;
            s.compression = l.compression;
            // The plain layout writes no masks to its file: its table entry has them only to place
            // the bits, and the game must assume 5-5-5 by itself.
            if (l.compression == 3) {
                s.masks = l.masks;
            }
            s.pixels = pixels;
        }))));
        // No tolerance is given, so it is 0: unlike the comparison with the test's reader, this
        // one pins the rounding exactly.
        expect_score_screen_shows([&](int x, int) {
            uint32_t rb = (uint32_t)five[x / 8].shown;
            uint32_t g = (uint32_t)(six_bit_green ? six[x / 8] : five[x / 8]).shown;
            return rb << 16 | g << 8 | rb;
        });
        stop();
    }
}

// The expected pixels come from a separate .rgb file beside each sheet, so here neither the game
// nor the test's own BMP reader has a say in what is right.
TEST_F(SheetTest, SheetsSavedByImageToolsAreDrawnAsTheToolsSavedThem)
{
    std::ifstream listing(std::string(SHEETS_DIR) + "/sheets.txt");
    ASSERT_TRUE(listing.good()) << "no sheets in " << SHEETS_DIR << " (test/make-sheets.py makes them)";
    int sheets = 0;
    std::string name;
    int tolerance;
    // The listing holds a name and a tolerance for each sheet. Reading stops at the end or at the
    // first entry that does not parse, which the count at the end of the test guards against.
    while (listing >> name >> tolerance) {
        SCOPED_TRACE(name);
        std::string base = std::string(SHEETS_DIR) + "/" + name;
        std::vector<uint8_t> expected = read_file(base + ".rgb");
        // Also catches a missing .rgb file, which read_file returns as empty. It comes before the
        // start, so leaving the test here does not leave a started game behind.
        ASSERT_EQ(80u * 12 * 3, expected.size());
        EXPECT_EQ("", start_with_sheet(read_file(base + ".bmp")));
        expect_score_screen_shows([&](int x, int y) {
            // Three bytes a pixel, rows from the top without padding: pixel (8, 1) starts at byte
            // (80 + 8) * 3 = 264.
            const uint8_t *p = &expected[(size_t)(y * 80 + x) * 3];
            return (uint32_t)p[0] << 16 | p[1] << 8 | p[2];
        }, tolerance);
        stop();
        sheets++;
    }
    // A short or broken listing would otherwise pass with few sheets checked, or none.
    EXPECT_GE(sheets, 30);
}

// Asks no more than that the game takes each seed without a word; the pixels are not compared
// here. It keeps the seeds named valid from being refused early, where they would exercise little
// of the reading.
TEST_F(SheetTest, EveryValidSeedSheetIsUsed)
{
    const char *names[] = { "valid-1bpp", "valid-4bpp", "valid-8bpp-palettised", "valid-8bpp-16-colours",
                            "valid-16bpp-555", "valid-16bpp-565-bitfields", "valid-24bpp", "valid-32bpp",
                            "valid-32bpp-bitfields", "valid-32bpp-bitfields-blue-on-top",
                            "valid-16bpp-444-bitfields", "valid-v4-header", "valid-v5-header",
                            "valid-os2-header", "valid-os2-header-8bpp", "valid-top-down",
                            "valid-wider-sheet", "rle8", "rle4" };
    for (const char *name : names) {
        SCOPED_TRACE(name);
        // A seed whose file is missing does not slip through: use_seed then writes an empty
        // digits.bmp, which the game refuses aloud.
        EXPECT_EQ("", start_in_scratch_dir([&] { use_seed(name); }));
        EXPECT_TRUE(digit_sheet != NULL);
        stop();
    }
}

TEST_F(SheetTest, FilesThatAreNoSheetAtAllAreRefusedInOneLine)
{
    struct {
        const char *name;
        // Runs inside the scratch folder and puts something other than a usable sheet at
        // digits.bmp, or, for the missing file, nothing at all.
        std::function<void()> prepare;
        // The two extreme sizes test the arithmetic as well as the bound: 65535 * 65535 pixels of
        // 4 bytes do not fit 32 bits, and -2147483648 has no positive counterpart in a 32-bit int,
        // so it cannot simply be negated.
        std::string refusal;
    } cases[] = {
        { "missing", [] {}, "it cannot be opened" },
        { "a directory", [] { mkdir("digits.bmp", 0700); }, "it is not a regular file" },
        { "a device", [] { EXPECT_EQ(0, symlink("/dev/zero", "digits.bmp")); }, "it is not a regular file" },
        { "a GIF", [] { write_file("digits.bmp", { 'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }); },
          "it is not a BMP file" },
        { "empty", [] { use_seed("empty"); }, "it is not a BMP file" },
        { "just BM", [] { use_seed("just-bm"); }, "it is not a BMP file" },
        { "an enormous size", [] { use_seed("enormous-65535x65535x32"); }, size_refusal("65535x65535") },
        { "the most negative height", [] { use_seed("most-negative-height"); }, size_refusal("80x-2147483648") },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        expect_refused(start_in_scratch_dir(c.prepare), c.refusal);
        stop();
    }
}

// A FIFO would hold the game at its open until something wrote to it.  A
// writer waits on one here, and is let go at the end: had the game opened
// the FIFO, the two would have met, and the game read an empty file.
TEST_F(SheetTest, AFifoIsRefusedWithoutWaitingOnIt)
{
    // A writable array, as mkdtemp replaces the six X's in place.
    char dir[] = "/tmp/snarvel-fifo-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir) != NULL);
    std::string fifo = std::string(dir) + "/fifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // Opening a FIFO for writing blocks until a reader opens it, so the wait has to happen on a
    // thread of its own.
    std::thread writer([fifo] { close(open(fifo.c_str(), O_WRONLY)); });
    std::string err = start_in_scratch_dir([&] { ASSERT_EQ(0, symlink(fifo.c_str(), "digits.bmp")); });
    // O_NONBLOCK makes this open return at once, whether or not the writer has arrived, and it
    // releases a writer that is already waiting.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    // The reader stays open until the join: a thread that has not yet reached its open still finds
    // a reader then. Closing first could leave the writer blocked and this join waiting for good.
    writer.join();
    close(reader);
    // The FIFO goes before its folder, as rmdir removes only an empty one.
    unlink(fifo.c_str());
    rmdir(dir);
    // Left until the thread is joined and the files are removed, so that a failed check cannot
    // skip the cleaning up.
    expect_refused(err, "it is not a regular file");
}

TEST_F(SheetTest, AUsableSheetIsReadFromTheWorkingDirectory)
{
    // The sheet is written by SDL_SaveBMP rather than the test's BMP writer, so this covers a file
    // as SDL itself produces it.
    std::string err = start_in_scratch_dir([] {
        SDL_Surface *sheet = make_test_sheet();
        SDL_SaveBMP(sheet, "digits.bmp");
        SDL_FreeSurface(sheet);
    });
    EXPECT_EQ("", err);
    ASSERT_TRUE(digit_sheet != NULL);
    // Made again because the first was freed in the scratch folder, and converted only now, when
    // there is a screen whose format it can take.
    SDL_Surface *sheet = make_test_sheet();
    SDL_Surface *converted = SDL_DisplayFormat(sheet);
    EXPECT_EQ(cells_of(converted), cells_of(digit_sheet));
    SDL_FreeSurface(converted);
    SDL_FreeSurface(sheet);
}

TEST_F(SheetTest, WhenTheBuiltInDigitsFailTooTheLineSaysSoAndTheScoreScreenStaysWhite)
{
    // Set before the start, because the sheet is loaded during it. The empty folder makes
    // digits.bmp fail first, and this then makes the built-in digits fail as well.
    fake::display_format_fails = true;
    std::string err = start_in_scratch_dir([] {});
    EXPECT_EQ("snarvel: " + folder + "digits.bmp is not usable (it cannot be opened), nor are the built-in digits (out of video "
              "memory); the score will be shown without digits\n", err);
    // With both sources gone the sheet stays NULL, and score_screen has to cope with that: the
    // call below must clear the screen and draw no digits.
    EXPECT_EQ(NULL, digit_sheet);
    score_screen(1234567890);
    // All 320 * 240 = 76800 pixels are counted, so a single stray one anywhere on the screen fails
    // the test.
    EXPECT_EQ(SCREEN_W * SCREEN_H, count_pixels(white));
}

}
