/* A stand-in for the game, for showing what the SD-card folder checks
 * catch.  FREESTANDING: no C library, so that the program can be static
 * and plain ARMv4T with Debian's compiler.  NEWER: one ARMv5 instruction.
 * KERNEL_MAJOR, _MINOR, _PATCH: an ABI note, as a C library's, asking for
 * that Linux.  WHERE: a string, as a source file's path left in a program. */
#ifdef KERNEL_MAJOR
#define TEXT(x) #x
#define NUMBER(x) TEXT(x)
__asm__(".section .note.ABI-tag, \"a\"\n"
        ".p2align 2\n"
        ".long 4, 16, 1\n"
        ".asciz \"GNU\"\n"
        ".long 0, " NUMBER(KERNEL_MAJOR) ", " NUMBER(KERNEL_MINOR) ", " NUMBER(KERNEL_PATCH) "\n"
        ".previous");
#endif
#ifdef WHERE
__attribute__((used)) static const char where[] = WHERE;
#endif
#ifdef FREESTANDING
void _start(void)
{
#ifdef NEWER
    __asm__ volatile("clz r0, r0" ::: "r0");
#endif
    __asm__ volatile("mov r0, #0\n\tmov r7, #1\n\tswi #0" ::: "r0", "r7");
}
#else
int main(void)
{
    return 0;
}
#endif
