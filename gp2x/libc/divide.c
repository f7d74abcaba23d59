/* Division, which the ARMv4T does with shifts and subtractions: the
 * compiler calls these for every / and % it cannot turn into a multiply. */
#include "libc.h"

/* n / d, leaving n % d in *rest: one bit of the quotient a step. */
static unsigned divide(unsigned n, unsigned d, unsigned *rest)
{
    unsigned quotient = 0, remainder = 0;
    int bit;
    if (d == 0) {
        *rest = 0;
        return 0;
    }
    for (bit = 31; bit >= 0; bit--) {
        remainder = remainder << 1 | (n >> bit & 1);
        if (remainder >= d) {
            remainder -= d;
            quotient |= 1u << bit;
        }
    }
    *rest = remainder;
    return quotient;
}

/* The magnitude of n, as an unsigned: INT_MIN's too. */
static unsigned magnitude(int n)
{
    return n < 0 ? 0u - (unsigned)n : (unsigned)n;
}

unsigned __udivsi3(unsigned n, unsigned d)
{
    unsigned rest;
    return divide(n, d, &rest);
}

unsigned __umodsi3(unsigned n, unsigned d)
{
    unsigned rest;
    divide(n, d, &rest);
    return rest;
}

/* Truncated towards zero, as C's / is; INT_MIN / -1 wraps to INT_MIN. */
int __divsi3(int n, int d)
{
    unsigned rest, q = divide(magnitude(n), magnitude(d), &rest);
    return (int)((n < 0) != (d < 0) ? 0u - q : q);
}

int __modsi3(int n, int d)
{
    unsigned rest;
    divide(magnitude(n), magnitude(d), &rest);
    return (int)(n < 0 ? 0u - rest : rest);
}
