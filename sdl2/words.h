// A line of words below the field, in a small bitmap font of the game's own
// (words.cpp): what the game is doing and what to press, as the page says
// it below its field.  Plain C types, for window.cpp and the tests.
#ifndef WORDS_H
#define WORDS_H

#include "stage.h"

// What the page says below its field, for the desktop: what is going on in
// `stage`, or that play is `held` while the player is away, and what to
// press on a keyboard, and on a pad's buttons where there is a `pad`.
const char *words_for(enum stage stage, int held, int pad);

// A character's cell, in font pixels: 5 wide with a column between
// characters, 7 high above the line and 2 below it.
enum { WORDS_CELL_W = 6, WORDS_CELL_H = 9 };

// Whether the font has a glyph for c; a character it lacks shows blank.
int words_known(char c);

// Whether the glyph of c covers its pixel (x, y), x from 0 to 4, y from 0
// to 8 (row 6 stands on the line).
int words_pixel(char c, int x, int y);

// The largest scale, up to `most`, at which `text` fits in a room of w x h
// screen pixels with a cell's width of margin on each side and half a
// cell's height above and below; 0 where it does not fit even at 1.
int words_scale(const char *text, int w, int h, int most);

#endif
