// The desktop's words below the field, in a font of the game's own: the
// characters its lines use, drawn as the field is drawn, a font pixel a
// square of whole screen pixels, so that they are as sharp as the trail.
// A font library would bring a font file and anti-aliased greys for a
// line or two of fixed words.
#include "words.h"

#include <string.h>

// Chooses the sentence for what the game is doing and tells a drawer how large it may be and which
// of its pixels are ink. The drawer, draw_words in window.cpp, first asks words_scale for a size,
// then asks words_pixel about each pixel of each character's cell. Lookups go through glyph into
// one constant table, so nothing has to be set up first. A character without a glyph still takes
// up its cell but comes out blank, so a new sentence needs a glyph for every character in it.
const char *words_for(enum stage stage, int held, int pad)
{
    // Being held outranks the stage: a paused game that is also held shows the held line, not the
    // paused one.
    if (held) {
        return pad ? "Held while you were away. Press a key or a pad button to go on."
                   : "Held while you were away. Press a key to go on.";
    }
    switch (stage) {
    case STAGE_PLAYING:
        return "";
    case STAGE_PAUSED:
        return pad ? "Paused. Space or a pad's Back goes on; Return or a pad's Start shows the score."
                   : "Paused. Space goes on; Return shows the score.";
    case STAGE_CRASHED:
        return pad ? "You hit your trail. Return, Space or a pad's Start shows the score."
                   : "You hit your trail. Return or Space shows the score.";
    case STAGE_SCORE:
        return pad ? "Your score. Return, Space or a pad's Start leaves it." : "Your score. Return or Space leaves it.";
    }
    // A stage the switch does not name gets no words.
    return "";
}

// Each glyph's rows, top down, '#' a pixel: seven above the line, and two
// below it where a letter has a tail.  Rows left out are blank.
static const struct {
    char c;
    // Rows left out are null pointers, which words_pixel tests for. A row that is given needs its
    // full five characters, since words_pixel reads any of columns 0 to 4.
    const char *rows[WORDS_CELL_H];
} FONT[] = {
    { ' ', {} },
    { '.', { ".....", ".....", ".....", ".....", ".....", ".....", "..#.." } },
    { ',', { ".....", ".....", ".....", ".....", ".....", ".....", "..#..", ".#..." } },
    { ';', { ".....", ".....", "..#..", ".....", ".....", ".....", "..#..", ".#..." } },
    { '\'', { "..#..", "..#..", ".#..." } },
    { 'B', { "####.", "#...#", "#...#", "####.", "#...#", "#...#", "####." } },
    { 'E', { "#####", "#....", "#....", "####.", "#....", "#....", "#####" } },
    { 'H', { "#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#" } },
    { 'P', { "####.", "#...#", "#...#", "####.", "#....", "#....", "#...." } },
    { 'R', { "####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#" } },
    { 'S', { ".####", "#....", "#....", ".###.", "....#", "....#", "####." } },
    { 'Y', { "#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.." } },
    { 'a', { ".....", ".....", ".###.", "....#", ".####", "#...#", ".####" } },
    { 'b', { "#....", "#....", "####.", "#...#", "#...#", "#...#", "####." } },
    { 'c', { ".....", ".....", ".####", "#....", "#....", "#....", ".####" } },
    { 'd', { "....#", "....#", ".####", "#...#", "#...#", "#...#", ".####" } },
    { 'e', { ".....", ".....", ".###.", "#...#", "#####", "#....", ".####" } },
    { 'f', { "..##.", ".#...", ".#...", "###..", ".#...", ".#...", ".#..." } },
    { 'g', { ".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", ".###." } },
    { 'h', { "#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#" } },
    { 'i', { "..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###." } },
    { 'k', { "#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#." } },
    { 'l', { ".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###." } },
    { 'm', { ".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#" } },
    { 'n', { ".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#" } },
    { 'o', { ".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###." } },
    { 'p', { ".....", ".....", "####.", "#...#", "#...#", "#...#", "####.", "#....", "#...." } },
    { 'r', { ".....", ".....", "#.##.", "##..#", "#....", "#....", "#...." } },
    { 's', { ".....", ".....", ".####", "#....", ".###.", "....#", "####." } },
    { 't', { ".#...", ".#...", "####.", ".#...", ".#...", ".#..#", "..##." } },
    { 'u', { ".....", ".....", "#...#", "#...#", "#...#", "#...#", ".####" } },
    { 'v', { ".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.." } },
    { 'w', { ".....", ".....", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#." } },
    { 'x', { ".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#" } },
    { 'y', { ".....", ".....", "#...#", "#...#", "#...#", "#...#", ".####", "....#", ".###." } },
};
static const int FONT_SIZE = sizeof FONT / sizeof FONT[0];

// The glyph's index in FONT, or -1 where there is none. Upper and lower case are separate entries.
static int glyph(char c)
{
    for (int i = 0; i < FONT_SIZE; i++) {
        if (FONT[i].c == c) {
            return i;
        }
    }
    return -1;
}

// True for the space as well, though its glyph has no ink.
int words_known(char c)
{
    return glyph(c) >= 0;
}

int words_pixel(char c, int x, int y)
{
    int i = glyph(c);
    // The glyph test keeps -1 from indexing FONT. Columns from 5 on are blank, however wide the
    // cell is.
    if (i < 0 || x < 0 || x >= 5 || y < 0 || y >= WORDS_CELL_H) {
        return 0;
    }
    const char *row = FONT[i].rows[y];
    // For '.', row 6 is "..#..", so x = 2 gives 1; row 7 was left out, so it is null and gives 0.
    return row != NULL && row[x] == '#';
}

int words_scale(const char *text, int w, int h, int most)
{
    // Two cells more than the text, so that centred words keep at least one cell free on either
    // side: 38 characters ask for the width of 40.
    int cells = (int)strlen(text) + 2;
    // Tried from the largest down, so the first that fits is the largest; a `most` below 1 gives
    // 0.
    for (int scale = most; scale >= 1; scale--) {
        // Asking for twice the cell's height leaves at least half a cell above and below the
        // centred line.
        if (cells * WORDS_CELL_W * scale <= w && 2 * WORDS_CELL_H * scale <= h) {
            return scale;
        }
    }
    return 0;
}
