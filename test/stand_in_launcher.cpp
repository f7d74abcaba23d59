// Takes the launcher's place in end-to-end runs: records how it was started
// (process id, working directory, arguments) in the file named by
// SNARVEL_HANDOVER_RECORD, so a test can see that the game replaced itself.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    const char *record = getenv("SNARVEL_HANDOVER_RECORD");
    if (record == NULL) {
        return 2;
    }
    FILE *f = fopen(record, "w");
    if (f == NULL) {
        return 2;
    }
    char cwd[4096];
    fprintf(f, "pid %ld\ncwd %s\nargc %d\n", (long)getpid(),
            getcwd(cwd, sizeof cwd) ? cwd : "?", argc);
    for (int i = 0; i < argc; i++) {
        fprintf(f, "argv %s\n", argv[i]);
    }
    return fclose(f) == 0 ? 0 : 2;
}
