/* Built for the handheld on its own runtime, and run under qemu's ARMv4T
 * core by test/gp2x_start_test.sh: says in what order what the linker
 * gathers to run before main ran, then its arguments and its environment,
 * as main and environ see them. */
#include <stdio.h>

extern char **environ;

static char ran[8];
static int count;

static void early(void)
{
    ran[count++] = 'p';
}

static void constructor(void) __attribute__((constructor));
static void constructor(void)
{
    ran[count++] = 'i';
}

static void (*const preinit[])(void) __attribute__((section(".preinit_array"), used)) = { early };

int main(int argc, char **argv, char **envp)
{
    int i;
    char line[512];
    fprintf(stderr, "ran %s\n", ran);
    for (i = 0; i < argc; i++) {
        snprintf(line, sizeof line, "arg %s\n", argv[i]);
        fputs(line, stderr);
    }
    for (i = 0; environ[i] != NULL; i++) {
        fprintf(stderr, "env %s\n", environ[i]);
    }
    fprintf(stderr, "envp %s\n", envp == environ ? "is environ" : "is not environ");
    return 3;
}
