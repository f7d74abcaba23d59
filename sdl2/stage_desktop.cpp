// The stage, told to the desktop's own SDL 1.2 (desktop.cpp), which says
// below the field what is going on and what to press, and holds play while
// the player looks away.  Linked into the game on the desktop, where the
// same game also runs on the system's SDL 1.2, which has no ear for it: the
// listener is looked up by name in the SDL the game loaded, and where there
// is none nobody listens.
#include <dlfcn.h>
#include <stddef.h>

#include "stage.h"

void tell_stage(enum stage stage)
{
    typedef void hear_stage(int);
    static hear_stage *hear;
    static int looked;
    if (!looked) {
        looked = 1;
        // POSIX's way from dlsym's object pointer to a function's.
        *(void **)&hear = dlsym(RTLD_DEFAULT, "snarvel_hear_stage");
    }
    if (hear != NULL) {
        hear((int)stage);
    }
}
