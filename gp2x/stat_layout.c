/* What system.c's stat assumes of the ARM C library's struct stat, which
 * the game's sources are compiled against: checked as the handheld's
 * program is built, in the handheld's ABI, with the library's own header. */
#include <stddef.h>
#include <sys/stat.h>

_Static_assert(offsetof(struct stat, st_mode) == 16 && sizeof(((struct stat *)0)->st_mode) == 4
                   && sizeof(struct stat) == 88,
               "struct stat is not where system.c's stat writes it");
