// The game proper: the paced play loop, the controls with the pause, and the
// end of the game with the score screen.
#ifndef GAME_H
#define GAME_H

#include "snarvel.h"

// What a frame leaves the play loop to do next.
enum frame_result {
    FRAME_PLAYING,              // go on with the next frame
    FRAME_COLLISION,            // the head met the trail
    FRAME_SCORE_NOW             // the player ended the game with Start
};

// Milliseconds still to wait for the frame deadline, 0 once it has passed;
// a call that finds the deadline passed sets the next one FRAME_MS ahead.
// Called once by start_up to arm the deadline and once every frame.
Uint32 frame_wait(void);

// Places the head and the first target from five rand() calls and clears
// the score.  Called by start_up after seeding.
void new_game(struct game *g);

// The play loop; it never returns.  Entered by main after start_up.
void play(struct game *g) __attribute__((noreturn));

// One frame: move, look, paint, pace and handle at most one event.
enum frame_result play_frame(struct game *g);

// A button-down event during play: steer, pause, or end the game.
enum frame_result handle_button(struct game *g);

// Turns the head by the buttons held now; never straight back.
void steer(struct game *g);

// The two ways the game ends; both finish in quit_to_launcher.
void end_after_collision(struct game *g) __attribute__((noreturn));
void end_with_score(struct game *g) __attribute__((noreturn));

// Draws the score screen from digit_sheet.
void score_screen(Uint32 score);

#endif
