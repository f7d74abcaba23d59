/* The system calls, as Linux 2.4 takes them from a program of the old ARM
 * ABI: `swi 0x900000 + n`, the arguments in r0 to r2 (the system takes up
 * to five, in r0 to r4; no call made here needs more than three), the
 * answer in r0, an error as -1 to -4095.  Only calls Linux 2.4 has: no
 * clock_gettime, no openat or other *at call, no mmap2 (old mmap takes its
 * six arguments through a pointer), no exit_group. */
#include "libc.h"

enum {
    SYS_EXIT = 1,
    SYS_READ = 3,
    SYS_WRITE = 4,
    SYS_OPEN = 5,
    SYS_CLOSE = 6,
    SYS_EXECVE = 11,
    SYS_CHDIR = 12,
    SYS_LSEEK = 19,
    SYS_BRK = 45,
    SYS_SIGACTION = 67,
    SYS_IOCTL = 54,
    SYS_GETTIMEOFDAY = 78,
    SYS_MMAP = 90,
    SYS_MUNMAP = 91,
    SYS_STAT = 106,
    SYS_NANOSLEEP = 162,
    SYS_GETCWD = 183
};

#define SWI(n, a, b, c)                                                        \
    __extension__({                                                            \
        register long r0 __asm__("r0") = (long)(a);                           \
        register long r1 __asm__("r1") = (long)(b);                           \
        register long r2 __asm__("r2") = (long)(c);                           \
        __asm__ __volatile__("swi %1"                                         \
                             : "+r"(r0)                                       \
                             : "i"(0x900000 | (n)), "r"(r1), "r"(r2)          \
                             : "memory");                                     \
        r0;                                                                    \
    })

extern int gp2x_errno;

/* An answer of -1 to -4095 is an error: errno takes it, the caller -1. */
static long answer(long r)
{
    if ((unsigned long)r >= (unsigned long)-4095) {
        gp2x_errno = (int)-r;
        return -1;
    }
    return r;
}

void _exit(int status)
{
    for (;;) {
        SWI(SYS_EXIT, status, 0, 0);
    }
}

long read(int fd, void *to, unsigned long n)
{
    return answer(SWI(SYS_READ, fd, to, n));
}

long write(int fd, const void *from, unsigned long n)
{
    return answer(SWI(SYS_WRITE, fd, from, n));
}

int open(const char *path, int flags, ...)
{
    va_list args;
    int mode;
    va_start(args, flags);
    mode = va_arg(args, int);
    va_end(args);
    return (int)answer(SWI(SYS_OPEN, path, flags, mode));
}

int close(int fd)
{
    return (int)answer(SWI(SYS_CLOSE, fd, 0, 0));
}

int execve(const char *path, char *const argv[], char *const envp[])
{
    return (int)answer(SWI(SYS_EXECVE, path, argv, envp));
}

int chdir(const char *path)
{
    return (int)answer(SWI(SYS_CHDIR, path, 0, 0));
}

/* The system answers the length it wrote; C, the folder. */
char *getcwd(char *to, size_t size)
{
    return answer(SWI(SYS_GETCWD, to, size, 0)) < 0 ? NULL : to;
}

/* stat, for the one thing the game asks of a file: what kind it is.  The
 * system's old struct stat has its 16-bit st_mode at byte 8.  The ARM C
 * library's headers, which the game is compiled against, put a 32-bit
 * st_mode at byte 16 of 88 (gp2x/stat_layout.c checks that as the program is
 * built); the rest of what they name reads as 0. */
enum {
    SYSTEM_STAT_SIZE = 64,
    SYSTEM_STAT_MODE_AT = 8,
    LIBC_STAT_SIZE = 88,
    LIBC_STAT_MODE_AT = 16
};
struct stat;
int stat(const char *path, struct stat *about)
{
    unsigned char system_stat[SYSTEM_STAT_SIZE];
    unsigned long mode;
    if (answer(SWI(SYS_STAT, path, system_stat, 0)) == -1) {
        return -1;
    }
    mode = system_stat[SYSTEM_STAT_MODE_AT] | (unsigned long)system_stat[SYSTEM_STAT_MODE_AT + 1] << 8;
    memset(about, 0, LIBC_STAT_SIZE);
    memcpy((unsigned char *)about + LIBC_STAT_MODE_AT, &mode, sizeof mode);
    return 0;
}

long lseek(int fd, long offset, int whence)
{
    return answer(SWI(SYS_LSEEK, fd, offset, whence));
}

int ioctl(int fd, unsigned long request, ...)
{
    va_list args;
    void *arg;
    va_start(args, request);
    arg = va_arg(args, void *);
    va_end(args);
    return (int)answer(SWI(SYS_IOCTL, fd, request, arg));
}

struct timeval;
int gettimeofday(struct timeval *tv, void *tz)
{
    return (int)answer(SWI(SYS_GETTIMEOFDAY, tv, tz, 0));
}

void *mmap(void *at, size_t n, int protection, int flags, int fd, long offset)
{
    unsigned long arguments[6];
    long r;
    arguments[0] = (unsigned long)at;
    arguments[1] = n;
    arguments[2] = (unsigned long)protection;
    arguments[3] = (unsigned long)flags;
    arguments[4] = (unsigned long)fd;
    arguments[5] = (unsigned long)offset;
    r = answer(SWI(SYS_MMAP, arguments, 0, 0));
    return r == -1 ? (void *)-1 : (void *)r;
}

int munmap(void *at, size_t n)
{
    return (int)answer(SWI(SYS_MUNMAP, at, n, 0));
}

/* signal, as BSD and glibc's own: the handler stays, and a call the
 * signal broke off goes on.  Through the old sigaction, with its one word
 * of mask. */
typedef void (*handler_t)(int);
handler_t signal(int number, handler_t handler)
{
    struct {
        handler_t handler;
        unsigned long mask;
        unsigned long flags;
        void (*restorer)(void);
    } act, old;
    act.handler = handler;
    act.mask = 0;
    act.flags = 0x10000000;     /* SA_RESTART */
    act.restorer = NULL;
    return answer(SWI(SYS_SIGACTION, number, &act, &old)) == -1 ? (handler_t)-1 : old.handler;
}

struct timespec;
int nanosleep(const struct timespec *wanted, struct timespec *left)
{
    return (int)answer(SWI(SYS_NANOSLEEP, wanted, left, 0));
}

/* brk answers the break it set, or the old one when it could not move. */
void *gp2x_heap_grow(size_t n)
{
    static unsigned long top;
    unsigned long wanted;
    if (top == 0) {
        top = (unsigned long)SWI(SYS_BRK, 0, 0, 0);
    }
    wanted = top + n;
    if (wanted < top || (unsigned long)SWI(SYS_BRK, wanted, 0, 0) != wanted) {
        return NULL;
    }
    top = wanted;
    return (void *)(wanted - n);
}
