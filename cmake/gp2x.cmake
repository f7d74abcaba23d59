# Builds snarvel.gpe for a stock GP2X: Linux 2.4, the old ARM ABI, an
# ARM920T (ARMv4T).  With Debian's own ARM compiler, in its old-ABI mode,
# on the game's own SDL 1.2 (layer/) over the handheld's platform (gp2x/)
# and the handheld's own C runtime (gp2x/libc/): every byte of the program
# is built here, and nothing of Debian's ARM C library or libgcc, which are
# EABI and ARMv5TE, is linked.
#
#   cmake -S . -B build-gp2x -DCMAKE_TOOLCHAIN_FILE=cmake/gp2x.cmake
#   cmake --build build-gp2x        # gives build-gp2x/snarvel.gpe
#
# gp2x/make-sd.sh does this and makes the SD-card folder and its zip.
# SDL 1.2's headers (Debian's libsdl1.2-dev) give the game its types only.
#
# Cache variables:
#   GP2X_TOOLCHAIN_PREFIX  path and prefix of the compilers and binutils
#                          ("gcc", "g++", "strip" ... are appended)
#   GP2X_SDL_INCLUDE       the folder of SDL 1.2's SDL.h

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(GP2X_TOOLCHAIN_PREFIX "arm-linux-gnueabi-" CACHE STRING "path and prefix of the ARM compilers")
set(GP2X_SDL_INCLUDE "/usr/include/SDL" CACHE PATH "the folder of SDL 1.2's SDL.h")

set(CMAKE_C_COMPILER "${GP2X_TOOLCHAIN_PREFIX}gcc")
set(CMAKE_CXX_COMPILER "${GP2X_TOOLCHAIN_PREFIX}g++")

# The old ABI (-mabi=apcs-gnu, the assembler's -meabi=gnu) for the ARM920T,
# soft floating point, and code at a fixed place: the handheld's kernel
# loads no position-independent program.  No unwind tables and no
# exceptions, whose runtime would be libgcc's; no stack protector, whose
# guard would be the C library's.  Linked of nothing but what the build
# makes: no start files, no C library, no libgcc.  CMakeLists.txt adds
# these to every compile and link, before whatever CMAKE_*_FLAGS add.
set(GP2X_FLAGS "-mabi=apcs-gnu -mcpu=arm920t -marm -msoft-float -Wa,-meabi=gnu -fno-pie -fno-stack-protector -fno-asynchronous-unwind-tables -fno-unwind-tables")
set(GP2X_CXX_FLAGS "-fno-exceptions -fno-rtti -fno-threadsafe-statics")
set(GP2X_LINK_FLAGS "-nostdlib -static -no-pie")
# A compiler check cannot link a program with no C library: it builds a
# library instead.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The game on the handheld: its own pad, and the menu's name for programs.
set(SNARVEL_PLATFORM gp2x)
set(SNARVEL_PAD handheld CACHE STRING "the pad the game reads: desktop or handheld")
set(SNARVEL_EXECUTABLE_SUFFIX ".gpe")
set(CMAKE_SKIP_RPATH ON CACHE BOOL "no RPATH or RUNPATH in the handheld's program" FORCE)
