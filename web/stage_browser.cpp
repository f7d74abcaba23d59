// The stage, told to the page (page.js), which says in its line below the
// field what is going on and what to press.
#include <emscripten.h>

#include "stage.h"

EM_JS(void, tell_page, (int stage), {
    if (Module['onStage']) {
        Module['onStage'](stage);
    }
});

void tell_stage(enum stage stage)
{
    tell_page((int)stage);
}
