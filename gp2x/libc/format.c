/* Formatted text, for the lines the game and its SDL write and the digits
 * of the score: %s, %c, %d and %i, %u, %x, and %%, each with a width, a
 * '-' or '0' flag and an l, which the handheld's long (32 bits) needs no
 * more of.  A conversion it does not know is written as it stands, and
 * takes no argument: gp2x/check-formats.py refuses one in the game's
 * sources as the program is built.  As C's own, the text is cut to fit
 * `size` and ended with '\0' there, and the length of the whole text is
 * answered.  A width is held to WIDTH_MAX. */
#include "libc.h"

/* No line the game writes is wider; a wider width, up to any number of
 * digits, is taken as this one rather than overflowing an int. */
enum { WIDTH_MAX = 4096 };

/* Where the text goes: `size` bytes at `to`, of which `length` are taken
 * or would be. */
struct out {
    char *to;
    size_t size;
    size_t length;
};

static void put(struct out *o, char c)
{
    if (o->length + 1 < o->size) {
        o->to[o->length] = c;
    }
    o->length++;
}

/* `text` of `n` characters, padded to `width` on the left or the right. */
static void put_padded(struct out *o, const char *text, size_t n, int width, int left, char pad)
{
    size_t i;
    int fill = width > (int)n ? width - (int)n : 0;
    /* A sign goes before zeros, not after them. */
    if (pad == '0' && n > 0 && text[0] == '-') {
        put(o, '-');
        text++;
        n--;
    }
    for (; !left && fill > 0; fill--) {
        put(o, pad);
    }
    for (i = 0; i < n; i++) {
        put(o, text[i]);
    }
    for (; fill > 0; fill--) {
        put(o, ' ');
    }
}

/* The digits of v in `base`, with a '-' before them when `negative`, at
 * the end of `digits`, which holds the longest; answers where they begin. */
static char *number(char digits[24], unsigned long v, unsigned base, int negative)
{
    char *p = digits + 24;
    do {
        *--p = "0123456789abcdef"[v % base];
        v /= base;
    } while (v != 0);
    if (negative) {
        *--p = '-';
    }
    return p;
}

int vsnprintf(char *to, size_t size, const char *format, va_list args)
{
    struct out o;
    o.to = to;
    o.size = size;
    o.length = 0;
    while (*format != '\0') {
        const char *start = format;
        char digits[24], c, pad = ' ';
        int left = 0, width = 0, is_long = 0;
        if (*format != '%') {
            put(&o, *format++);
            continue;
        }
        format++;
        for (; *format == '-' || *format == '0'; format++) {
            if (*format == '-') {
                left = 1;
            } else {
                pad = '0';
            }
        }
        for (; *format >= '0' && *format <= '9'; format++) {
            if (width <= WIDTH_MAX) {
                width = width * 10 + (*format - '0');
            }
        }
        if (width > WIDTH_MAX) {
            width = WIDTH_MAX;
        }
        if (*format == 'l') {
            is_long = 1;
            format++;
        }
        if (left) {
            pad = ' ';
        }
        switch (*format) {
        case 's': {
            const char *s = va_arg(args, const char *);
            if (s == NULL) {
                s = "(null)";
            }
            put_padded(&o, s, strlen(s), width, left, ' ');
            break;
        }
        case 'c':
            c = (char)va_arg(args, int);
            put_padded(&o, &c, 1, width, left, ' ');
            break;
        case 'd':
        case 'i': {
            long v = is_long ? va_arg(args, long) : va_arg(args, int);
            unsigned long m = v < 0 ? 0ul - (unsigned long)v : (unsigned long)v;
            char *p = number(digits, m, 10, v < 0);
            put_padded(&o, p, (size_t)(digits + 24 - p), width, left, pad);
            break;
        }
        case 'u':
        case 'x': {
            unsigned long v = is_long ? va_arg(args, unsigned long) : va_arg(args, unsigned);
            char *p = number(digits, v, *format == 'u' ? 10 : 16, 0);
            put_padded(&o, p, (size_t)(digits + 24 - p), width, left, pad);
            break;
        }
        case '%':
            put(&o, '%');
            break;
        default:
            /* Unknown, or the format ends inside it: as written. */
            for (; start < format; start++) {
                put(&o, *start);
            }
            continue;
        }
        format++;
    }
    if (size > 0) {
        to[o.length < size ? o.length : size - 1] = '\0';
    }
    return (int)o.length;
}

int snprintf(char *to, size_t size, const char *format, ...)
{
    va_list args;
    int n;
    va_start(args, format);
    n = vsnprintf(to, size, format, args);
    va_end(args);
    return n;
}

/* As C's: the caller has made room for all of it. */
int vsprintf(char *to, const char *format, va_list args)
{
    return vsnprintf(to, (size_t)-1 / 2, format, args);
}

int sprintf(char *to, const char *format, ...)
{
    va_list args;
    int n;
    va_start(args, format);
    n = vsprintf(to, format, args);
    va_end(args);
    return n;
}
