/* A stand-in for the game, for showing what the SD-card folder check
 * catches.  FREESTANDING: no C library, so that the program can be static
 * and plain ARMv4T with Debian's compiler.  NEWER: one ARMv5 instruction. */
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
