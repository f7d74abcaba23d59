// The stage, where nobody puts it into words: the handheld and the desktop
// show the field alone.
#include "stage.h"

void tell_stage(enum stage)
{
}
