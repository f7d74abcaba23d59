/* rand and srand as glibc's: its additive feedback generator of 31 words
 * (TYPE_3), seeded by a linear congruence and run 310 steps before the
 * first number.  The same seed gives the same game as on any glibc, so two
 * starts in the same second start alike, here as on the handheld's own C
 * library. */
#include "libc.h"

enum {
    DEGREE = 31,                /* words of state */
    SEPARATION = 3              /* from the rear word to the front one */
};

static int state[DEGREE];
static int front, rear;
static int seeded;

static int next(void)
{
    unsigned sum = (unsigned)state[front] + (unsigned)state[rear];
    state[front] = (int)sum;
    front = (front + 1) % DEGREE;
    rear = (rear + 1) % DEGREE;
    return (int)(sum >> 1);
}

void srand(unsigned seed)
{
    int i, word;
    /* 16807 * word % (2^31 - 1), without overflowing 31 bits. */
    word = seed == 0 ? 1 : (int)seed;
    state[0] = word;
    for (i = 1; i < DEGREE; i++) {
        int hi = word / 127773, lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0) {
            word += 2147483647;
        }
        state[i] = word;
    }
    front = SEPARATION;
    rear = 0;
    for (i = 0; i < 10 * DEGREE; i++) {
        next();
    }
    seeded = 1;
}

/* Unseeded, as if seeded with 1. */
int rand(void)
{
    if (!seeded) {
        srand(1);
    }
    return next();
}
