// The handheld's C runtime (gp2x/libc/), the parts that need no system,
// built for the desktop under names of their own and checked against the
// desktop's C library: division, formatting, the heap and the string
// functions, rand.  What the system calls do is played under qemu
// (test/handheld_play.py).
#include <gtest/gtest.h>

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "libc.h"
// The runtime's under its own names (gp2x_*); the plain names are the
// desktop's C library again, to check the runtime against.
#undef memcpy
#undef memmove
#undef memset
#undef memcmp
#undef strlen
#undef strncpy
#undef malloc
#undef calloc
#undef free
#undef vsnprintf
#undef snprintf
#undef sprintf
#undef vsprintf
#undef rand
#undef srand

namespace {

// The heap's memory: a fixed arena, grown as brk grows, and what it was asked.
alignas(8) unsigned char arena[1 << 16];
size_t arena_used;

}

extern "C" void *gp2x_heap_grow(size_t n)
{
    if (n > sizeof arena - arena_used) {
        return NULL;
    }
    arena_used += n;
    return arena + arena_used - n;
}

namespace {

TEST(Gp2xDivision, AgreesWithTheProcessorsOwnOverATable)
{
    const unsigned unsigned_values[] = { 0, 1, 2, 3, 7, 10, 16, 127773, 0x7fffffff, 0x80000000u, 0x80000001u,
                                         0xfffffffeu, 0xffffffffu, 320, 312, 232, 4096 };
    for (unsigned n : unsigned_values) {
        for (unsigned d : unsigned_values) {
            if (d == 0) {
                continue;
            }
            EXPECT_EQ(n / d, gp2x_udivsi3(n, d)) << n << " / " << d;
            EXPECT_EQ(n % d, gp2x_umodsi3(n, d)) << n << " % " << d;
        }
    }
    const int signed_values[] = { 0, 1, -1, 2, -2, 7, -7, 10, -10, 127773, -127773, INT_MAX, INT_MIN, INT_MIN + 1 };
    for (int n : signed_values) {
        for (int d : signed_values) {
            if (d == 0 || (n == INT_MIN && d == -1)) {
                continue;
            }
            EXPECT_EQ(n / d, gp2x_divsi3(n, d)) << n << " / " << d;
            EXPECT_EQ(n % d, gp2x_modsi3(n, d)) << n << " % " << d;
        }
    }
    // Many more, spread over every magnitude.
    uint32_t x = 12345;
    for (int i = 0; i < 100000; i++) {
        x = x * 1103515245u + 12345u;
        unsigned n = x;
        x = x * 1103515245u + 12345u;
        unsigned d = x >> (x % 32);
        if (d != 0) {
            ASSERT_EQ(n / d, gp2x_udivsi3(n, d)) << n << " / " << d;
            ASSERT_EQ((int)n / (int)d, gp2x_divsi3((int)n, (int)d)) << (int)n << " / " << (int)d;
            ASSERT_EQ((int)n % (int)d, gp2x_modsi3((int)n, (int)d)) << (int)n << " % " << (int)d;
        }
    }
}

TEST(Gp2xDivision, ByZeroAnswersZeroAndTheOverflowWraps)
{
    EXPECT_EQ(0u, gp2x_udivsi3(5, 0));
    EXPECT_EQ(0u, gp2x_umodsi3(5, 0));
    EXPECT_EQ(0, gp2x_divsi3(-5, 0));
    EXPECT_EQ(INT_MIN, gp2x_divsi3(INT_MIN, -1));
    EXPECT_EQ(0, gp2x_modsi3(INT_MIN, -1));
}

// The cuts below are what the test is for: the compiler need not warn of them.
#pragma GCC diagnostic ignored "-Wformat-truncation"

// One format, written by the runtime and by the desktop's C library into
// `size` bytes: the same text, cut in the same place, the same answer.
#define EXPECT_FORMAT_CUT(size, ...)                                              \
    do {                                                                          \
        char want[200], got[200];                                                 \
        memset(got, 'Z', sizeof got);                                             \
        int w = snprintf(want, size, __VA_ARGS__);                                \
        int g = gp2x_snprintf(got, size, __VA_ARGS__);                            \
        EXPECT_EQ(w, g) << #__VA_ARGS__;                                          \
        EXPECT_STREQ(want, got) << #__VA_ARGS__;                                  \
        EXPECT_EQ('Z', got[size]) << #__VA_ARGS__ << ": written past its size";  \
    } while (0)
#define EXPECT_FORMAT(...) EXPECT_FORMAT_CUT(199, __VA_ARGS__)

// The formats the game, its SDL and the platform write, and their edges.
TEST(Gp2xFormat, WritesWhatTheDesktopsCLibraryWrites)
{
    EXPECT_FORMAT("Unable to set video mode: %s\n", "Couldn't open /dev/fb0");
    EXPECT_FORMAT("%lu", 0ul);
    EXPECT_FORMAT("%lu", 12345ul);
    EXPECT_FORMAT("%lu", 4294967295ul);
    EXPECT_FORMAT("%d", 0);
    EXPECT_FORMAT("%d", -1);
    EXPECT_FORMAT("%d", INT_MIN);
    EXPECT_FORMAT("%d", INT_MAX);
    EXPECT_FORMAT("%i", -42);
    EXPECT_FORMAT("%u", 4294967295u);
    EXPECT_FORMAT("%x %x", 0xc0001184u, 0u);
    EXPECT_FORMAT("%ld", -2147483647L - 1);
    EXPECT_FORMAT("its header claims %dx%d pixels; a sheet has from %dx%d to %dx%d", 7, -3, 80, 12, 1024, 1024);
    EXPECT_FORMAT("%s is %u bits a pixel; the game draws 16", "/dev/fb0", 32u);
    EXPECT_FORMAT("[%5d] [%-5d] [%05d] [%05u]", 42, 42, -42, 7u);
    EXPECT_FORMAT("[%3s] [%-3s] [%2s] [%c] [%3c]", "a", "a", "long", 'x', 'y');
    EXPECT_FORMAT("100%% %s%s", "", "done");
    // The - flag pads with spaces, 0 or not (which the compiler points out).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
    EXPECT_FORMAT("[%-05d] [%0-5d] [%-05u]", 42, -42, 7u);
#pragma GCC diagnostic pop
}

// A width of more digits than an int holds is held to 4096, not overflowed
// into a negative or a wild one: the text is that wide, cut to the buffer.
TEST(Gp2xFormat, AWidthPastAnyLineIsHeldToItsMost)
{
    char got[64];
    memset(got, 'Z', sizeof got);
    EXPECT_EQ(4096, gp2x_snprintf(got, 16, "%99999999999d", 5));
    EXPECT_STREQ("               ", got);
    EXPECT_EQ('Z', got[16]);
    EXPECT_EQ(4096 + 1, gp2x_snprintf(got, sizeof got, "%-4294967297sx", "a"));
    EXPECT_EQ('a', got[0]);
}

TEST(Gp2xFormat, CutsToItsSizeAndAnswersTheWholeLength)
{
    EXPECT_FORMAT_CUT(1, "%s", "digits.bmp");
    EXPECT_FORMAT_CUT(5, "%s", "digits.bmp");
    EXPECT_FORMAT_CUT(5, "%d", -123456);
    EXPECT_FORMAT_CUT(11, "%lu", 4294967295ul);
    char one = 'Z';
    EXPECT_EQ(3, gp2x_snprintf(&one, 0, "%d", 123)) << "with no room, nothing is written";
    EXPECT_EQ('Z', one);
}

TEST(Gp2xFormat, WritesWhatItDoesNotKnowAsItStands)
{
    char got[64];
    EXPECT_EQ(9, gp2x_snprintf(got, sizeof got, "a%qb%s", "cdefg"));
    EXPECT_STREQ("a%qbcdefg", got);
    EXPECT_EQ(2, gp2x_snprintf(got, sizeof got, "a%"));
    EXPECT_STREQ("a%", got);
    EXPECT_EQ(6, gp2x_snprintf(got, sizeof got, "%s", (const char *)NULL));
    EXPECT_STREQ("(null)", got);
}

// rand's numbers are glibc's for the same seed: the same first game, on the
// handheld as anywhere.
TEST(Gp2xRand, GivesGlibcsSequenceForEverySeed)
{
    const unsigned seeds[] = { 0, 1, 2, 42, 127773, 1765000000u, 2147483647u, 2147483648u, 4294967295u };
    for (unsigned seed : seeds) {
        srand(seed);
        gp2x_srand(seed);
        for (int i = 0; i < 1000; i++) {
            ASSERT_EQ(rand(), gp2x_rand()) << "seed " << seed << ", number " << i;
        }
    }
}

TEST(Gp2xMemory, TheHeapHandsOutAlignedBlocksAndTakesThemBack)
{
    char *a = (char *)gp2x_malloc(10);
    char *b = (char *)gp2x_malloc(100);
    char *c = (char *)gp2x_malloc(1);
    ASSERT_TRUE(a && b && c);
    for (char *p : { a, b, c }) {
        EXPECT_EQ(0u, (uintptr_t)p % 8) << "not aligned to 8";
    }
    EXPECT_GE(b, a + 10) << "blocks overlap";
    EXPECT_GE(c, b + 100) << "blocks overlap";
    memset(a, 1, 10);
    memset(b, 2, 100);
    memset(c, 3, 1);
    EXPECT_EQ(1, a[9]);
    EXPECT_EQ(3, c[0]);

    // A freed block is used again; two freed neighbours serve a larger one.
    size_t grown = arena_used;
    gp2x_free(b);
    EXPECT_EQ(b, gp2x_malloc(50));
    gp2x_free(b);
    gp2x_free(a);
    char *joined = (char *)gp2x_malloc(100);
    EXPECT_EQ(a, joined) << "the freed neighbours were not joined";
    EXPECT_EQ(grown, arena_used) << "the heap grew though free blocks fit";
    EXPECT_EQ(3, c[0]) << "a block after them was overwritten";

    // A large free block serves several small ones.
    gp2x_free(joined);
    char *first = (char *)gp2x_malloc(30);
    char *second = (char *)gp2x_malloc(30);
    EXPECT_EQ(a, first);
    EXPECT_TRUE(second > first && second < c) << "not split: the second block is past the freed ones";
    EXPECT_EQ(grown, arena_used) << "the heap grew though a free block had room";
    gp2x_free(first);
    gp2x_free(second);
    gp2x_free(c);
    gp2x_free(NULL);
}

TEST(Gp2xMemory, RefusesWhatCannotBeHad)
{
    EXPECT_TRUE(gp2x_malloc((size_t)-1) == NULL);
    EXPECT_TRUE(gp2x_malloc(sizeof arena) == NULL) << "more than the system has";
    EXPECT_TRUE(gp2x_calloc((size_t)-1 / 4 + 2, 4) == NULL) << "a count times a size that wraps to 4";
    unsigned char *z = (unsigned char *)gp2x_malloc(64);
    memset(z, 0xab, 64);
    gp2x_free(z);
    unsigned char *cleared = (unsigned char *)gp2x_calloc(16, 4);
    ASSERT_TRUE(cleared != NULL);
    for (int i = 0; i < 64; i++) {
        ASSERT_EQ(0, cleared[i]) << "calloc left old bytes at " << i;
    }
    gp2x_free(cleared);
}

TEST(Gp2xStrings, CopyFillCompareAndMeasureAsCsOwn)
{
    char buffer[16] = "abcdefghij";
    gp2x_memmove(buffer + 2, buffer, 5);
    EXPECT_STREQ("ababcdehij", buffer) << "moved forwards over itself";
    gp2x_memmove(buffer, buffer + 3, 5);
    EXPECT_STREQ("bcdehdehij", buffer) << "moved backwards over itself";
    EXPECT_EQ(buffer, gp2x_memset(buffer, 'x', 3));
    EXPECT_STREQ("xxxehdehij", buffer);
    EXPECT_EQ(10u, gp2x_strlen(buffer));
    EXPECT_EQ(0u, gp2x_strlen(""));
    EXPECT_LT(gp2x_memcmp("ab\x01", "ab\xff", 3), 0) << "bytes compare unsigned";
    EXPECT_EQ(0, gp2x_memcmp("abc", "abd", 2));

    char to[8];
    memset(to, 'Z', sizeof to);
    gp2x_strncpy(to, "ab", 6);
    EXPECT_EQ(0, memcmp(to, "ab\0\0\0\0ZZ", 8)) << "not padded with '\\0' to its count";
    gp2x_strncpy(to, "abcdefgh", 4);
    EXPECT_EQ(0, memcmp(to, "abcd\0\0ZZ", 8)) << "a full copy ends without '\\0'";
    EXPECT_EQ(to, gp2x_memcpy(to, "12345678", 8));
    EXPECT_EQ(0, memcmp(to, "12345678", 8));
}

}  // namespace
