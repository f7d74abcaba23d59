// The stage, told to the page (page.js) by its name, which says in its
// line below the field what is going on and what to press.
#include <emscripten.h>

#include "stage.h"

EM_JS(void, tell_page, (const char *stage), {
    if (Module['onStage']) {
        Module['onStage'](UTF8ToString(stage));
    }
});

// Every stage by name: the compiler says when one is left out.
static const char *stage_name(enum stage stage)
{
    switch (stage) {
    case STAGE_PLAYING:
        return "playing";
    case STAGE_PAUSED:
        return "paused";
    case STAGE_CRASHED:
        return "crashed";
    case STAGE_SCORE:
        return "score";
    }
    return "playing";
}

void tell_stage(enum stage stage)
{
    tell_page(stage_name(stage));
}
