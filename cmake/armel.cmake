# Cross-compiles the game for 32-bit ARM Linux on classic SDL 1.2, with
# Debian's armel compiler and SDL: the same game binary the desktop builds,
# for the handheld's ARM920T, on the SDL 1.2 the GP2X's own toolchains
# shipped.  The test command runs its unit tests, headless checks and soak
# under qemu-arm, so that the game's code is seen on classic SDL on ARM
# too (char is unsigned there, and the words are 32 bits).  What a stock
# GP2X runs is cmake/gp2x.cmake's build instead.
#
#   bash scripts/arm-sysroot.sh           # Debian's armel SDL 1.2, in build-arm/sysroot
#   cmake -S . -B build-arm/build -DCMAKE_TOOLCHAIN_FILE=cmake/armel.cmake \
#         -DARMEL_SYSROOT=build-arm/sysroot
#
# Debian's armel libraries are ARMv5TE: run what this makes under
# `qemu-arm -cpu arm926 -L build-arm/sysroot`.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(ARMEL_SYSROOT "build-arm/sysroot" CACHE PATH "root that holds Debian's armel SDL 1.2 (relative: to the sources)")

set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)
set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)

# The handheld's core: no Thumb-2, no hardware floating point.
set(CMAKE_CXX_FLAGS_INIT "-mcpu=arm920t")
set(CMAKE_C_FLAGS_INIT "-mcpu=arm920t")

# It reads the handheld's own pad, joystick 0's buttons as they are.
set(SNARVEL_PAD handheld CACHE STRING "the pad the game reads: desktop or handheld")
set(CMAKE_SKIP_RPATH ON CACHE BOOL "no RPATH or RUNPATH: qemu-arm -L finds the libraries" FORCE)

# CMake reads this file again for each compiler check, in a scratch project
# that knows none of the cache; the settings below are for the game's own.
get_property(in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(in_try_compile)
  return()
endif()

# SDL is found through pkg-config in the sysroot, never on the build machine.
# The compiler keeps its own idea of where the C library lives.
get_filename_component(ARMEL_SYSROOT "${ARMEL_SYSROOT}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${ARMEL_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${ARMEL_SYSROOT}/usr/lib/arm-linux-gnueabi/pkgconfig:${ARMEL_SYSROOT}/usr/lib/pkgconfig:${ARMEL_SYSROOT}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH "${ARMEL_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A shared SDL names the libraries it needs itself; let the linker find them
# in the sysroot.
set(link_flags "")
foreach(dir usr/lib/arm-linux-gnueabi usr/lib/arm-linux-gnueabi/pulseaudio usr/lib lib)
  if(IS_DIRECTORY "${ARMEL_SYSROOT}/${dir}")
    string(APPEND link_flags " -Wl,-rpath-link,${ARMEL_SYSROOT}/${dir}")
  endif()
endforeach()
set(CMAKE_EXE_LINKER_FLAGS_INIT "${link_flags}")
