// Preloaded into the game by the X tests: time() answers the second that
// PINNED_TIME names, however long start-up takes, so that the first game
// is the one that second seeds.  No other clock changes: the game's pace
// and SDL's timers run on as they do.
#include <stdlib.h>
#include <time.h>

extern "C" time_t time(time_t *out)
{
    const char *pinned = getenv("PINNED_TIME");
    time_t now = pinned ? (time_t)strtoll(pinned, NULL, 10) : 0;
    if (out) {
        *out = now;
    }
    return now;
}
