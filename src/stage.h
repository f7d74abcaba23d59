// What the game is doing, told to a platform that puts it into words for
// the player: the browser's page, in its line below the field, and the
// desktop's own SDL, below the field where there is room.  The handheld
// shows the field alone.  The build chooses by linking stage_none.cpp, the
// page's own (web/stage_browser.cpp) or the desktop's
// (sdl2/stage_desktop.cpp); the game draws the same either way.
#ifndef STAGE_H
#define STAGE_H

enum stage {
    STAGE_PLAYING,              // play, going on again after the pause
    STAGE_PAUSED,               // the pause
    STAGE_CRASHED,              // the wait after a collision, the field as it was
    STAGE_SCORE                 // the score screen, and the wait on it
};

// Called as the game enters the stage.
void tell_stage(enum stage stage);

#endif
