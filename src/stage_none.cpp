// The stage, where nobody puts it into words: the handheld shows the field
// alone.
#include "stage.h"

void tell_stage(enum stage)
{
}
