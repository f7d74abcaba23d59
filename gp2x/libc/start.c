/* Where the program begins: the kernel leaves argc, the arguments and the
 * environment on the stack.  What the linker gathers to run before main
 * runs first, in its order: .preinit_array, then .init_array (static
 * objects' constructors); with no crti.o or crtn.o linked there is no
 * .init section to run.  main's answer is the exit status. */
#include "libc.h"

struct timeval {
    long tv_sec;
    long tv_usec;
};

int main(int argc, char **argv, char **envp);
void _exit(int status) __attribute__((noreturn));
int execve(const char *path, char *const argv[], char *const envp[]);
int gettimeofday(struct timeval *tv, void *tz);

char **environ;
int gp2x_errno;

/* The linker's bounds of the tables run before main. */
extern void (*__preinit_array_start[])(void) __attribute__((weak));
extern void (*__preinit_array_end[])(void) __attribute__((weak));
extern void (*__init_array_start[])(void) __attribute__((weak));
extern void (*__init_array_end[])(void) __attribute__((weak));

static void run_each(void (**from)(void), void (**to)(void))
{
    for (; from < to; from++) {
        (*from)();
    }
}

void gp2x_start(long *stack) __attribute__((noreturn, used));
void gp2x_start(long *stack)
{
    int argc = (int)stack[0];
    char **argv = (char **)(stack + 1);
    environ = argv + argc + 1;
    run_each(__preinit_array_start, __preinit_array_end);
    run_each(__init_array_start, __init_array_end);
    _exit(main(argc, argv, environ));
}

__asm__(".text\n"
        ".align 2\n"
        ".global _start\n"
        ".type _start, %function\n"
        "_start:\n"
        "\tmov fp, #0\n"
        "\tmov r0, sp\n"
        "\tbl gp2x_start\n");

int *__errno_location(void)
{
    return &gp2x_errno;
}

/* Nothing is buffered: there is nothing to write out first. */
void exit(int status)
{
    _exit(status);
}

/* The launcher takes over with the game's environment; up to seven
 * arguments, which is more than the hand-over passes. */
int execl(const char *path, const char *arg, ...)
{
    const char *argv[8];
    int argc = 0;
    va_list args;
    va_start(args, arg);
    for (argv[0] = arg; argv[argc] != NULL && argc < 7; argv[++argc] = va_arg(args, const char *)) {
    }
    va_end(args);
    argv[argc] = NULL;
    return execve(path, (char *const *)argv, environ);
}

long time(long *t)
{
    struct timeval now;
    if (gettimeofday(&now, NULL) != 0) {
        return -1;
    }
    if (t != NULL) {
        *t = now.tv_sec;
    }
    return now.tv_sec;
}
