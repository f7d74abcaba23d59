/* The heap, and the string functions.
 *
 * The heap is a row of blocks, each behind a word that holds its size and
 * whether it is taken, on memory the system hands over at its end
 * (gp2x_heap_grow).  malloc takes the first free block that fits, joining
 * free neighbours as it passes them and splitting off what it does not
 * need, or grows the heap.  The game allocates a few surfaces and one
 * file's bytes at start-up and frees almost nothing: first fit is plenty. */
#include "libc.h"

/* Every block, and so every pointer malloc answers, is aligned to this. */
#define ALIGN 8u
#define TAKEN 1u

typedef struct {
    size_t size;                /* bytes, this header included; | TAKEN */
    size_t pad;                 /* keeps what follows aligned to 8 */
} header;

static header *first, *end;

static size_t size_of(const header *h)
{
    return h->size & ~TAKEN;
}

static header *after(header *h)
{
    return (header *)((char *)h + size_of(h));
}

void *malloc(size_t n)
{
    header *h;
    size_t need;
    if (n > (size_t)-1 / 2) {
        return NULL;
    }
    need = (n + sizeof(header) + ALIGN - 1) & ~(size_t)(ALIGN - 1);
    for (h = first; h != end; h = after(h)) {
        if (h->size & TAKEN) {
            continue;
        }
        while (after(h) != end && !(after(h)->size & TAKEN)) {
            h->size += after(h)->size;
        }
        if (h->size >= need) {
            if (h->size - need >= 2 * sizeof(header)) {
                header *rest = (header *)((char *)h + need);
                rest->size = h->size - need;
                h->size = need;
            }
            h->size |= TAKEN;
            return h + 1;
        }
    }
    h = (header *)gp2x_heap_grow(need);
    if (h == NULL) {
        return NULL;
    }
    if (first == NULL) {
        first = h;
    }
    h->size = need | TAKEN;
    end = after(h);
    return h + 1;
}

void *calloc(size_t count, size_t size)
{
    void *p;
    if (size != 0 && count > (size_t)-1 / size) {
        return NULL;
    }
    p = malloc(count * size);
    if (p != NULL) {
        memset(p, 0, count * size);
    }
    return p;
}

void free(void *p)
{
    if (p != NULL) {
        ((header *)p - 1)->size &= ~TAKEN;
    }
}

void *memcpy(void *to, const void *from, size_t n)
{
    char *t = (char *)to;
    const char *f = (const char *)from;
    while (n-- > 0) {
        *t++ = *f++;
    }
    return to;
}

void *memmove(void *to, const void *from, size_t n)
{
    char *t = (char *)to;
    const char *f = (const char *)from;
    if (t <= f || t >= f + n) {
        return memcpy(to, from, n);
    }
    while (n-- > 0) {
        t[n] = f[n];
    }
    return to;
}

void *memset(void *to, int c, size_t n)
{
    unsigned char *t = (unsigned char *)to;
    while (n-- > 0) {
        *t++ = (unsigned char)c;
    }
    return to;
}

int memcmp(const void *a, const void *b, size_t n)
{
    const unsigned char *x = (const unsigned char *)a, *y = (const unsigned char *)b;
    for (; n > 0; n--, x++, y++) {
        if (*x != *y) {
            return *x < *y ? -1 : 1;
        }
    }
    return 0;
}

size_t strlen(const char *s)
{
    const char *p = s;
    while (*p != '\0') {
        p++;
    }
    return (size_t)(p - s);
}

/* As C's: pads with '\0' to n, and leaves no '\0' when `from` fills it. */
char *strncpy(char *to, const char *from, size_t n)
{
    size_t i = 0;
    for (; i < n && from[i] != '\0'; i++) {
        to[i] = from[i];
    }
    for (; i < n; i++) {
        to[i] = '\0';
    }
    return to;
}
