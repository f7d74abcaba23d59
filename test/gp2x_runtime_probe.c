/* Built for the handheld on its own runtime, and run under qemu's ARMv4T
 * core by test/gp2x_runtime_test.sh, which tells it what to show:
 *
 *   start     in what order what the linker gathers to run before main
 *             ran, then its arguments and its environment, as main and
 *             environ see them; main's answer is 3
 *   files     that a file opens after many have been opened and closed
 *   signals   that a read and an SDL_Delay a handled signal breaks into
 *             go on to their end: "reading" and "waiting" say when the
 *             signal may come */
#include <stdio.h>
#include <sys/time.h>
#include <signal.h>
#include <unistd.h>

extern char **environ;
void SDL_Delay(unsigned ms);

static char ran[8];
static int count;
static volatile int handled;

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

static void handler(int number)
{
    (void)number;
    handled++;
}

static long ms_now(void)
{
    struct timeval now;
    gettimeofday(&now, NULL);
    return now.tv_sec * 1000L + now.tv_usec / 1000;
}

static int start(int argc, char **argv, char **envp)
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

static int files(const char *path)
{
    int i;
    for (i = 0; i < 20; i++) {
        FILE *f = fopen(path, "rb");
        if (f == NULL) {
            fprintf(stderr, "open %d failed\n", i + 1);
            return 1;
        }
        fclose(f);
    }
    fprintf(stderr, "opened and closed 20\n");
    return 0;
}

static int signals(void)
{
    char got[16];
    long n, started;
    signal(SIGUSR1, handler);
    fprintf(stderr, "reading\n");
    n = read(0, got, 5);
    got[n > 0 ? n : 0] = '\0';
    fprintf(stderr, "read %ld %s\n", n, got);
    fprintf(stderr, "waiting\n");
    started = ms_now();
    SDL_Delay(800);
    fprintf(stderr, "waited %s 800 ms\n", ms_now() - started >= 800 ? "at least" : "less than");
    fprintf(stderr, "handled %d\n", handled);
    return 0;
}

/* The runtime has no strcmp: the mode is told by its first letter. */
int main(int argc, char **argv, char **envp)
{
    if (argc > 1 && argv[1][0] == 'f') {
        return files(argv[0]);
    }
    if (argc > 1 && argv[1][0] == 's') {
        return signals();
    }
    return start(argc, argv, envp);
}
