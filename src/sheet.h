// The digit sheet of the score screen: "digits.bmp" from the working
// directory when SDL 1.2 can be trusted with it, else the built-in copy.
#ifndef SHEET_H
#define SHEET_H

#include <SDL.h>

// Room for the reason a sheet was passed over, ending in '\0'.
const int SHEET_WHY_SIZE = 200;

// The sheet in the display's format, or the built-in one, or NULL when
// neither can be read.  Says on stderr, in one line, why the file was
// passed over.  Called once by start_up.
SDL_Surface *load_digit_sheet(void);

// Checks the sheet in `stream`, hands it to SDL's loader in a form every
// SDL 1.2 reads alike, and converts it to the display's format.  NULL, with
// the reason in `why`, when it cannot serve the score screen.  Closes the
// stream; a NULL stream is a file that could not be opened.
SDL_Surface *read_digit_sheet(SDL_RWops *stream, char why[SHEET_WHY_SIZE]);

#endif
