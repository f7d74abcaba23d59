/* A stand-in for the game, for showing what the release check catches.
 * FREESTANDING: no C library, so that the program can be static and plain
 * ARMv4T.  NEWER: one ARMv5 instruction (clz), in code tagged for whatever
 * the compiler was told.  THUMB: a function in Thumb code.  LITERAL: a
 * word of data in the code that reads as an ARMv5TE ldrd, as a literal
 * pool's may.  INTERPRETER: a program interpreter asked for, as a
 * dynamic program's, with no library named.  KERNEL_MAJOR, _MINOR, _PATCH: an ABI note, as a C
 * library's, asking for that Linux.  WHERE: a string, as a source file's
 * path left in a program. */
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
#ifdef THUMB
__attribute__((target("thumb"), used)) int thumb(int x)
{
    return x + 1;
}
#endif
#ifdef INTERPRETER
__attribute__((section(".interp"), used)) static const char interpreter[] = "/lib/ld-linux.so.2";
#endif
#ifdef LITERAL
__asm__(".text\n.word 0xe1c000d0\n");
#endif
#ifdef FREESTANDING
void _start(void)
{
#ifdef NEWER
    /* clz r0, r0, whatever the object is tagged for. */
    __asm__ volatile(".inst 0xe16f0f10" ::: "r0");
#endif
    __asm__ volatile("mov r0, #0\n\tswi #0x900001" ::: "r0");
}
#else
int main(void)
{
    return 0;
}
#endif
