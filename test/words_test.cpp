// The desktop's words below the field (sdl2/words.cpp): every line it says
// is in its font, and a line takes the largest size that fits its room, or
// none.
#include <gtest/gtest.h>

#include <string.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "words.h"

TEST(DesktopWords, EveryLineIsInTheFont)
{
    static const enum stage STAGES[] = { STAGE_PLAYING, STAGE_PAUSED, STAGE_CRASHED, STAGE_SCORE };
    for (enum stage stage : STAGES) {
        for (int held = 0; held < 2; held++) {
            for (int pad = 0; pad < 2; pad++) {
                const char *line = words_for(stage, held, pad);
                SCOPED_TRACE(line);
                EXPECT_EQ(stage == STAGE_PLAYING && !held, *line == '\0') << "said in play, or nothing to say";
                for (const char *c = line; *c; c++) {
                    EXPECT_TRUE(words_known(*c)) << "no glyph for '" << *c << "'";
                }
                if (*line != '\0') {
                    EXPECT_EQ(pad != 0, strstr(line, "pad") != NULL) << "a pad named, or not";
                }
            }
        }
    }
}

// "ab" with a cell of margin each side is 4 cells: 24 pixels wide and, with
// half a cell above and below, 18 high, at each size.
TEST(DesktopWords, ALineTakesTheLargestSizeThatFitsItsRoom)
{
    static const struct {
        int w, h, most, size;
    } CASES[] = {
        { 48, 36, 3, 2 },     // just room for 2
        { 47, 36, 3, 1 },     // a pixel too narrow for 2
        { 48, 35, 3, 1 },     // a pixel too low for 2
        { 1000, 1000, 2, 2 }, // no larger than asked
        { 23, 100, 3, 0 },    // too narrow for any
        { 24, 17, 3, 0 },     // too low for any
        { 0, 0, 3, 0 },
    };
    for (const auto &c : CASES) {
        EXPECT_EQ(c.size, words_scale("ab", c.w, c.h, c.most)) << c.w << "x" << c.h << ", at most " << c.most;
    }
}

// Every glyph's pixels lie within its five columns; a character the font
// lacks is blank.
TEST(DesktopWords, AGlyphKeepsToItsCell)
{
    for (int c = 1; c < 128; c++) {
        int inside = 0;
        for (int y = -1; y <= WORDS_CELL_H; y++) {
            for (int x = -1; x <= WORDS_CELL_W; x++) {
                bool lit = words_pixel((char)c, x, y);
                EXPECT_FALSE(lit && (x < 0 || x >= 5 || y < 0 || y >= WORDS_CELL_H)) << (char)c << " at " << x << "," << y;
                inside += lit;
            }
        }
        EXPECT_EQ(words_known((char)c) && c != ' ', inside > 0) << "'" << (char)c << "'";
    }
}

// Every glyph is as test/words-font.txt draws it, and the font has those
// glyphs and no others: a slip in one row of one glyph is caught, which a
// check that reads the font's own table could not see.
TEST(DesktopWords, EveryGlyphIsAsItWasDrawn)
{
    std::ifstream in(WORDS_FONT);
    ASSERT_TRUE(in) << WORDS_FONT;
    std::map<char, std::vector<std::string> > drawn;
    char c = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.size() == 3 && line[0] == '[' && line[2] == ']') {
            c = line[1];
            drawn[c];
        } else if (c && (line.size() == 5)) {
            drawn[c].push_back(line);
        }
    }
    for (int k = 32; k < 127; k++) {
        EXPECT_EQ(words_known((char)k) != 0, drawn.count((char)k) == 1) << "'" << (char)k << "'";
    }
    for (const auto &glyph : drawn) {
        ASSERT_EQ((size_t)WORDS_CELL_H, glyph.second.size()) << "'" << glyph.first << "' in " << WORDS_FONT;
        std::string font;
        for (int y = 0; y < WORDS_CELL_H; y++) {
            for (int x = 0; x < 5; x++) {
                font += words_pixel(glyph.first, x, y) ? '#' : '.';
            }
            EXPECT_EQ(glyph.second[y], font.substr(5 * y)) << "'" << glyph.first << "', row " << y + 1;
        }
    }
}
