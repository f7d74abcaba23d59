/* Files, unbuffered: every read and write goes straight to the system.
 * The game reads its digit sheet once and writes a line or two to stderr,
 * so a buffer would save nothing.  A formatted line longer than
 * LINE_MAX - 1 characters is cut there. */
#include "libc.h"

enum {
    O_RDONLY = 0,
    O_WRONLY = 1,
    O_RDWR = 2,
    O_CREAT = 0100,
    O_TRUNC = 01000,
    O_APPEND = 02000,
    SEEK_CUR = 1,
    OPEN_MAX = 8,               /* files open at once, stderr besides */
    LINE_MAX = 1024
};

long read(int fd, void *to, unsigned long n);
long write(int fd, const void *from, unsigned long n);
int open(const char *path, int flags, ...);
int close(int fd);
long lseek(int fd, long offset, int whence);

/* The C library's headers name FILE's structure so. */
typedef struct _IO_FILE {
    int fd;                     /* -1 while the slot is free */
} FILE;

static FILE standard_error = { 2 };
FILE *stderr = &standard_error;
static FILE files[OPEN_MAX] = { { -1 }, { -1 }, { -1 }, { -1 }, { -1 }, { -1 }, { -1 }, { -1 } };

FILE *fopen(const char *path, const char *mode)
{
    int i, flags, plus = mode[1] == '+' || (mode[1] != '\0' && mode[2] == '+');
    switch (mode[0]) {
    case 'r':
        flags = plus ? O_RDWR : O_RDONLY;
        break;
    case 'w':
        flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        return NULL;
    }
    for (i = 0; i < OPEN_MAX; i++) {
        if (files[i].fd == -1) {
            files[i].fd = open(path, flags, 0666);
            return files[i].fd == -1 ? NULL : &files[i];
        }
    }
    return NULL;
}

int fclose(FILE *f)
{
    int status = close(f->fd);
    f->fd = -1;
    return status == 0 ? 0 : -1;
}

/* Whole items only: the count of those read in full. */
size_t fread(void *to, size_t size, size_t count, FILE *f)
{
    size_t want, got = 0;
    if (size == 0 || count == 0 || count > (size_t)-1 / size) {
        return 0;
    }
    want = size * count;
    while (got < want) {
        long n = read(f->fd, (char *)to + got, want - got);
        if (n <= 0) {
            break;
        }
        got += (size_t)n;
    }
    return got / size;
}

size_t fwrite(const void *from, size_t size, size_t count, FILE *f)
{
    size_t want, put = 0;
    if (size == 0 || count == 0 || count > (size_t)-1 / size) {
        return 0;
    }
    want = size * count;
    while (put < want) {
        long n = write(f->fd, (const char *)from + put, want - put);
        if (n <= 0) {
            break;
        }
        put += (size_t)n;
    }
    return put / size;
}

int fputs(const char *s, FILE *f)
{
    size_t n = strlen(s);
    return fwrite(s, 1, n, f) == n ? 0 : -1;
}

int fputc(int c, FILE *f)
{
    unsigned char byte = (unsigned char)c;
    return fwrite(&byte, 1, 1, f) == 1 ? byte : -1;
}

int fseek(FILE *f, long offset, int whence)
{
    return lseek(f->fd, offset, whence) == -1 ? -1 : 0;
}

long ftell(FILE *f)
{
    return lseek(f->fd, 0, SEEK_CUR);
}

int vfprintf(FILE *f, const char *format, va_list args)
{
    char line[LINE_MAX];
    int n = vsnprintf(line, sizeof line, format, args);
    size_t length = n < 0 ? 0 : (size_t)n < sizeof line ? (size_t)n : sizeof line - 1;
    return fwrite(line, 1, length, f) == length ? n : -1;
}

int fprintf(FILE *f, const char *format, ...)
{
    va_list args;
    int n;
    va_start(args, format);
    n = vfprintf(f, format, args);
    va_end(args);
    return n;
}
