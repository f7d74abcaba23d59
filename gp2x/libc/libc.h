/* The handheld's C runtime: the C library calls the game, its SDL layer and
 * the handheld's platform make, for a stock GP2X (Linux 2.4, the old ARM
 * ABI, ARMv4T), built here like every other byte of snarvel.gpe.  Nothing
 * of another C library is linked: no file of Debian's ARM C library or of
 * libgcc, which are EABI and ARMv5TE (docs/handheld.md, under "Why a
 * runtime of the game's own", says why this runtime and not another).
 *
 *   start.c    the program's entry, its environment and errno
 *   system.c   the Linux 2.4 system calls, through `swi 0x900000 + n`,
 *              signal, and stat for a file's kind
 *   memory.c   malloc, calloc and free on a heap the system grows, and
 *              the string functions
 *   format.c   vsnprintf and its kin: %s %c %d %i %u %x and %%, with a
 *              width, a - or 0 flag and an l (gp2x/check-formats.py holds
 *              the game's sources to these)
 *   stdio.c    files unbuffered, straight to the system, and stderr
 *   rand.c     rand and srand, the same sequence glibc gives a seed
 *   divide.c   the division the ARMv4T has no instruction for
 *
 * The game's sources are compiled against the ARM C library's headers,
 * which name these functions and their types; this header is the
 * runtime's own view of the same, with no system header in it.  Built for
 * the desktop's tests (GP2X_LIBC_TEST), the functions that need no system
 * take names of their own, so that they can run beside the desktop's C
 * library and be checked against it. */
#ifndef GP2X_LIBC_H
#define GP2X_LIBC_H

#include <stdarg.h>
#include <stddef.h>

#ifdef GP2X_LIBC_TEST
#define memcpy gp2x_memcpy
#define memmove gp2x_memmove
#define memset gp2x_memset
#define memcmp gp2x_memcmp
#define strlen gp2x_strlen
#define strncpy gp2x_strncpy
#define malloc gp2x_malloc
#define calloc gp2x_calloc
#define free gp2x_free
#define vsnprintf gp2x_vsnprintf
#define snprintf gp2x_snprintf
#define sprintf gp2x_sprintf
#define vsprintf gp2x_vsprintf
#define rand gp2x_rand
#define srand gp2x_srand
#define __udivsi3 gp2x_udivsi3
#define __umodsi3 gp2x_umodsi3
#define __divsi3 gp2x_divsi3
#define __modsi3 gp2x_modsi3
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* memory.c */
void *memcpy(void *to, const void *from, size_t n);
void *memmove(void *to, const void *from, size_t n);
void *memset(void *to, int c, size_t n);
int memcmp(const void *a, const void *b, size_t n);
size_t strlen(const char *s);
char *strncpy(char *to, const char *from, size_t n);
void *malloc(size_t n);
void *calloc(size_t count, size_t size);
void free(void *p);
/* Where the heap grows: n more bytes straight after the last, or NULL when
 * the system has no more (system.c; the tests' own arena). */
void *gp2x_heap_grow(size_t n);

/* format.c */
int vsnprintf(char *to, size_t size, const char *format, va_list args);
int snprintf(char *to, size_t size, const char *format, ...);
int vsprintf(char *to, const char *format, va_list args);
int sprintf(char *to, const char *format, ...);

/* rand.c */
int rand(void);
void srand(unsigned seed);

/* divide.c: quotients, and remainders with the dividend's sign; a
 * division by 0 answers 0, where the handheld's libgcc would raise SIGFPE. */
unsigned __udivsi3(unsigned n, unsigned d);
unsigned __umodsi3(unsigned n, unsigned d);
int __divsi3(int n, int d);
int __modsi3(int n, int d);

#ifdef __cplusplus
}
#endif

#endif
