// BMP files for the tests: a writer that lays out any header, palette,
// masks and rows a test asks for, and a reader of its own, written from the
// file format and not from the game, that says what a file shows.
#ifndef TEST_BMP_H
#define TEST_BMP_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// What a test sheet should hold.  The defaults give a valid 80x12 24-bit
// sheet with a 40-byte header.
struct bmp_layout {
    int width = 80;
    int height = 12;                // negative: rows top-down
    int bpp = 24;
    uint32_t header = 40;           // 12, 40, 52, 56, 108, 124, or any other
    uint32_t compression = 0;       // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields
    int colours = -1;               // palette entries written; -1: all the depth allows
    int claimed = -1;               // colours the header claims; -1: as written
    std::vector<uint32_t> masks;    // red, green, blue (and alpha) for bit fields
    std::vector<uint8_t> pixels;    // the pixel data, when given, instead of made rows
    int gap = 0;                    // bytes between the palette or masks and the pixels
    int offset_change = 0;          // added to the pixels' offset in the header
    int cut = 0;                    // bytes cut off the end of the file
    bool padded = true;             // rows padded to four bytes
    uint8_t magic[2] = { 'B', 'M' };
};

// Colour of palette entry i in the sheets the writer makes (0xRRGGBB).
uint32_t palette_colour(int i, int colours);
// The pixel the writer puts at (x, y), counted from the top: a palette
// index at 8 bits or fewer, else 0xRRGGBB.
uint32_t sheet_pattern(int x, int y, int bpp, int colours);

std::vector<uint8_t> make_bmp(const bmp_layout &layout);

// Run-length data, for layout.pixels: runs(count, value), then what follows.
void put_run(std::vector<uint8_t> &data, int count, int value);
void put_end_of_row(std::vector<uint8_t> &data);
void put_end_of_picture(std::vector<uint8_t> &data);
void put_move(std::vector<uint8_t> &data, int right, int up);
// Absolute mode: the indices as they stand (two to a byte at 4 bits), padded.
void put_literal(std::vector<uint8_t> &data, const std::vector<int> &indices, int bpp);

// A file decoded: every pixel as 0xRRGGBB, top row first, and how many
// bits its colour channels had (8, or fewer for 16-bit pixels).
struct bmp_picture {
    int width = 0, height = 0;
    int channel_bits = 8;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[(size_t)y * width + x]; }
};

// Reads the uncompressed, bit-field and run-length BMPs of Windows and OS/2,
// strictly: false, with the reason, for anything out of place.
bool decode_bmp(const uint8_t *data, size_t size, bmp_picture &out, std::string &why);

#endif
