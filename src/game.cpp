// The play loop, the controls with the pause, and the end of the game.
//
// The screen is the playing field: a white pixel under the head is either
// the target (inside the marker's 5x5 box) or the trail.  There is no other
// record of where the head has been.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "draw.h"
#include "game.h"
#include "input.h"
#include "stage.h"

// What the player asked for in a wait after play.
enum wait_result {
    WAIT_QUIT,                  // a quit event
    WAIT_GO_ON                  // a button-down with Start or Select held
};

// What the player asked for in the pause.
enum pause_result {
    PAUSE_STAY,
    PAUSE_RESUME,
    PAUSE_END
};

Uint32 next_frame_tick = 0;

Uint32 frame_wait(void)
{
    Uint32 now = SDL_GetTicks();
    // A call that has to wait leaves the deadline alone, so in steady play
    // one frame sleeps and the next runs straight after it: two steps per
    // FRAME_MS.  That is the game's pace.
    if (next_frame_tick > now) {
        return next_frame_tick - now;
    }
    next_frame_tick = now + FRAME_MS;
    return 0;
}

// Keeps the marker's box (centre +-2) at least one pixel inside the screen.
static void place_target(struct game *g)
{
    g->target_x = rand() % (SCREEN_W - 8) + 3;
    g->target_y = rand() % (SCREEN_H - 8) + 3;
}

void new_game(struct game *g)
{
    // The order of the rand() calls fixes the game a seed gives.
    g->head_x = rand() % SCREEN_W;
    g->head_y = rand() % SCREEN_H;
    g->direction = rand() % 4;
    place_target(g);
    g->score = 0;
}

static void move_head(struct game *g)
{
    switch (g->direction) {
    case DIR_LEFT:
        if (g->head_x == 0) {
            g->head_x = SCREEN_W;
        }
        g->head_x--;
        break;
    case DIR_RIGHT:
        g->head_x++;
        if (g->head_x == SCREEN_W) {
            g->head_x = 0;
        }
        break;
    case DIR_UP:
        if (g->head_y == 0) {
            g->head_y = SCREEN_H;
        }
        g->head_y--;
        break;
    case DIR_DOWN:
        g->head_y++;
        if (g->head_y == SCREEN_H) {
            g->head_y = 0;
        }
        break;
    }
}

// Whether the head stands inside the marker's 5x5 box.
static int on_target(const struct game *g)
{
    return g->target_x - 3 < g->head_x && g->head_x < g->target_x + 3
        && g->target_y - 3 < g->head_y && g->head_y < g->target_y + 3;
}

static void reach_target(struct game *g)
{
    SDL_Rect wiped;
    wiped.x = (Sint16)(g->target_x - CLEAR_HALF);
    wiped.y = (Sint16)(g->target_y - CLEAR_HALF);
    wiped.w = wiped.h = 2 * CLEAR_HALF + 1;
    // SDL clips the square to the screen and writes the clipped one back:
    // that is the part to show.
    SDL_FillRect(screen, &wiped, black);
    SDL_UpdateRect(screen, wiped.x, wiped.y, wiped.w, wiped.h);
    g->score += TARGET_POINTS;
    place_target(g);
    draw_target(g->target_x, g->target_y, white);
}

static void paint_head(const struct game *g)
{
    lock_screen();
    put_pixel(g->head_x, g->head_y, white);
    unlock_screen();
    SDL_UpdateRect(screen, g->head_x, g->head_y, 1, 1);
}

enum frame_result play_frame(struct game *g)
{
    move_head(g);
    if (get_pixel_locked(g->head_x, g->head_y) == white) {
        if (!on_target(g)) {
            return FRAME_COLLISION;
        }
        reach_target(g);
    }
    paint_head(g);
    SDL_Delay(frame_wait());

    // One event a frame at most: a burst is worked off over several frames.
    int got = poll_input(&g->event);
    g->score++;
    if (!got) {
        return FRAME_PLAYING;
    }
    switch (g->event.type) {
    case SDL_JOYBUTTONDOWN:
        return handle_button(g);
    case SDL_QUIT:
        quit_to_launcher();
    }
    return FRAME_PLAYING;
}

void play(struct game *g)
{
    for (;;) {
        // Neither end of the game comes back.
        switch (play_frame(g)) {
        case FRAME_COLLISION:
            end_after_collision(g);
        case FRAME_SCORE_NOW:
            end_with_score(g);
        case FRAME_PLAYING:
            break;
        }
    }
}

void steer(struct game *g)
{
    // Each rule sees the heading the one before it left, so two buttons
    // held together can chain (left, then down and right: right).
    if (button_held(BTN_DOWN) && g->direction != DIR_UP) {
        g->direction = DIR_DOWN;
    }
    if (button_held(BTN_RIGHT) && g->direction != DIR_LEFT) {
        g->direction = DIR_RIGHT;
    }
    if (button_held(BTN_UP) && g->direction != DIR_DOWN) {
        g->direction = DIR_UP;
    }
    if (button_held(BTN_LEFT) && g->direction != DIR_RIGHT) {
        g->direction = DIR_LEFT;
    }
}

// One poll of the pause.  Start and Select held together resume play but
// leave end_mode at END_AT_ONCE: the next collision shows the score at once.
static enum pause_result pause_poll(struct game *g)
{
    if (!poll_input(&g->event)) {
        return PAUSE_STAY;
    }
    if (g->event.type == SDL_QUIT) {
        quit_to_launcher();
    }
    if (g->event.type != SDL_JOYBUTTONDOWN) {
        return PAUSE_STAY;
    }
    enum pause_result outcome = PAUSE_STAY;
    if (button_held(BTN_START)) {
        g->end_mode = END_AT_ONCE;
        outcome = PAUSE_END;
    }
    if (button_held(BTN_SELECT)) {
        outcome = PAUSE_RESUME;
    }
    return outcome;
}

// Nothing moves or is drawn while paused; the pause looks at one event per
// WAIT_MS, which keeps the handheld's processor mostly asleep.
static enum pause_result pause_game(struct game *g)
{
    tell_stage(STAGE_PAUSED);
    for (;;) {
        enum pause_result outcome = pause_poll(g);
        SDL_Delay(WAIT_MS);
        if (outcome == PAUSE_RESUME) {
            tell_stage(STAGE_PLAYING);
        }
        if (outcome != PAUSE_STAY) {
            return outcome;
        }
    }
}

enum frame_result handle_button(struct game *g)
{
    // Decisions come from what is held now, never from the button that
    // raised the event.
    if (button_held(BTN_START)) {
        return FRAME_SCORE_NOW;
    }
    if (button_held(BTN_SELECT) && pause_game(g) == PAUSE_END) {
        return FRAME_SCORE_NOW;
    }
    steer(g);
    return FRAME_PLAYING;
}

// The game-over and final waits: sleeps while the queue is empty, passes
// over everything but a quit or a button-down with Start or Select held.
static enum wait_result wait_for_player(struct game *g)
{
    for (;;) {
        if (!poll_input(&g->event)) {
            SDL_Delay(WAIT_MS);
        } else if (g->event.type == SDL_QUIT) {
            return WAIT_QUIT;
        } else if (g->event.type == SDL_JOYBUTTONDOWN
                   && (button_held(BTN_START) || button_held(BTN_SELECT))) {
            return WAIT_GO_ON;
        }
    }
}

void score_screen(Uint32 score)
{
    SDL_FillRect(screen, NULL, white);
    SDL_UpdateRect(screen, 0, 0, 0, 0);

    // Ten digits hold the largest score; the cast keeps the format and the
    // argument the same width on every machine.
    char text[11];
    sprintf(text, "%lu", (unsigned long)score);
    int len = (int)strlen(text);

    SDL_Rect glyph;
    glyph.x = 0;
    glyph.y = 0;
    glyph.w = GLYPH_W;
    glyph.h = GLYPH_H;
    SDL_Rect place;
    place.x = (Sint16)(SCREEN_W / 2 - GLYPH_W / 2 * len);
    place.y = (Sint16)(SCREEN_H / 2 - GLYPH_H / 2);
    place.w = GLYPH_W;
    place.h = GLYPH_H;
    // Without a sheet, which start-up has said on stderr, the screen stays white.
    for (int i = 0; i < len && digit_sheet != NULL; i++) {
        glyph.x = (Sint16)((text[i] - '0') * GLYPH_W);
        SDL_BlitSurface(digit_sheet, &glyph, screen, &place);
        place.x = (Sint16)(place.x + GLYPH_W);
    }
    SDL_UpdateRect(screen, 0, 0, 0, 0);
}

void end_with_score(struct game *g)
{
    score_screen(g->score);
    tell_stage(STAGE_SCORE);
    wait_for_player(g);
    quit_to_launcher();
}

void end_after_collision(struct game *g)
{
    // The field stays on the screen as it was when the head hit.
    if (g->end_mode == END_CONFIRM) {
        tell_stage(STAGE_CRASHED);
    }
    if (g->end_mode == END_CONFIRM && wait_for_player(g) == WAIT_QUIT) {
        // A quit skips the score screen but still waits to be confirmed.
        wait_for_player(g);
        quit_to_launcher();
    }
    end_with_score(g);
}
