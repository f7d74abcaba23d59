// Counts, under callgrind, the work of a frame: the game's own play frame,
// a frame that reaches a target, a ten-digit score screen, and the bare
// program's frame on the same screen.  The clock is virtual, so nothing
// sleeps and the counts are the same run after run.
//
// Usage: frame_count play|target|score|bare N
// Run it under valgrind --tool=callgrind --toggle-collect=measure_<mode>;
// the instructions collected, divided by N, are the cost of one.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bare_frame.h"
#include "draw.h"
#include "game.h"
#include "snarvel.h"

// A clock of its own rather than the unit tests' fakes, which record every
// update and would be counted with the frame.
static Uint32 virtual_now = 1000;

extern "C" Uint32 __wrap_SDL_GetTicks(void)
{
    return virtual_now;
}

extern "C" void __wrap_SDL_Delay(Uint32 ms)
{
    virtual_now += ms;
}

// What callgrind collects: only these, each named on its command line.
extern "C" __attribute__((noinline)) void measure_play(struct game *g, int frames)
{
    for (int i = 0; i < frames; i++) {
        play_frame(g);
    }
}

extern "C" __attribute__((noinline)) void measure_target(struct game *g)
{
    play_frame(g);
}

extern "C" __attribute__((noinline)) void measure_score(Uint32 score)
{
    score_screen(score);
}

extern "C" __attribute__((noinline)) void measure_bare(int frames, int row)
{
    SDL_Event event;
    for (int i = 0; i < frames; i++) {
        bare_frame(screen, i, row, white, &event);
    }
}

// A black field with the head at the start of row y, heading right.
static void fresh_row(struct game *g, int y)
{
    SDL_FillRect(screen, NULL, black);
    g->head_x = 0;
    g->head_y = y;
    g->direction = DIR_RIGHT;
    g->target_x = 300;
    g->target_y = y < 120 ? 200 : 20;
    draw_target(g->target_x, g->target_y, white);
}

int main(int argc, char *argv[])
{
    if (argc != 3) {
        fprintf(stderr, "usage: frame_count play|target|score|bare N\n");
        return 2;
    }
    const char *mode = argv[1];
    int n = atoi(argv[2]);
    struct game g;
    if (start_up(&g) != 0) {
        return 1;
    }
    srand(1);
    // In rows of 300 frames, so that the head never meets its trail.
    for (int done = 0, row = 0; done < n; row = (row + 1) % 200) {
        int frames = n - done < 300 ? n - done : 300;
        fresh_row(&g, 20 + row);
        if (strcmp(mode, "play") == 0) {
            measure_play(&g, frames);
        } else if (strcmp(mode, "bare") == 0) {
            measure_bare(frames, 20 + row);
        } else if (strcmp(mode, "target") == 0) {
            frames = 1;
            // The head's next pixel is on the marker's top row.
            g.target_x = g.head_x + 3;
            g.target_y = g.head_y + 2;
            draw_target(g.target_x, g.target_y, white);
            measure_target(&g);
        } else if (strcmp(mode, "score") == 0) {
            frames = 1;
            measure_score(1234567890);
        } else {
            fprintf(stderr, "frame_count: no mode %s\n", mode);
            return 2;
        }
        done += frames;
    }
    printf("%s: %d done\n", mode, n);
    return 0;
}
