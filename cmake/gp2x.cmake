# Cross-compiles the game for the GP2X handheld (ARM920T, ARMv4T).
#
#   cmake -S . -B build-gp2x -DCMAKE_TOOLCHAIN_FILE=cmake/gp2x.cmake
#   cmake --build build-gp2x        # gives build-gp2x/snarvel.gpe
#
# gp2x/make-sd.sh does this and makes the SD-card folder; it checks the
# toolchain first and says in one line what is missing.
#
# Made for the handheld's own Open2x toolchain (gcc 4.1, glibc 2.3), whose
# usual home is the default below.  Any other ARM compiler can stand in by
# naming its prefix and an SDL sysroot, as the tests do with Debian's:
#
#   -DGP2X_TOOLCHAIN_PREFIX=arm-linux-gnueabi-
#   -DGP2X_SYSROOT=build-arm/sysroot     (made by scripts/arm-sysroot.sh)
#
# Cache variables:
#   GP2X_TOOLCHAIN_PREFIX  path and prefix of the compilers; "g++" is appended
#   GP2X_SYSROOT           root holding SDL 1.2 for ARM: its pkg-config file,
#                          headers and libraries (relative: to the sources)
#   GP2X_STATIC            link the game statically, as handheld programs
#                          are (needs the sysroot's static SDL and what it
#                          needs); OFF uses the device's shared libraries

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(GP2X_TOOLCHAIN_PREFIX "/opt/open2x/gcc-4.1.1-glibc-2.3.6/bin/arm-open2x-linux-" CACHE STRING "path and prefix of the ARM compilers")
set(GP2X_SYSROOT "/opt/open2x/gcc-4.1.1-glibc-2.3.6" CACHE PATH "root that holds SDL 1.2 for the handheld")
option(GP2X_STATIC "link the game statically" ON)

set(CMAKE_CXX_COMPILER "${GP2X_TOOLCHAIN_PREFIX}g++")
set(CMAKE_C_COMPILER "${GP2X_TOOLCHAIN_PREFIX}gcc")

# The handheld's core: no Thumb-2, no hardware floating point.
set(CMAKE_CXX_FLAGS_INIT "-mcpu=arm920t")
set(CMAKE_C_FLAGS_INIT "-mcpu=arm920t")

# Programs on the handheld's menu are called *.gpe; they read its own pad.
set(SNARVEL_EXECUTABLE_SUFFIX ".gpe")
set(SNARVEL_PAD handheld CACHE STRING "the pad the game reads: desktop or handheld")

# A program on the SD card finds its libraries where the device keeps them,
# never in a folder of the machine that built it.  (A cache setting: CMake
# sets its own default in the cache, which would hide a plain variable.)
set(CMAKE_SKIP_RPATH ON CACHE BOOL "no RPATH or RUNPATH in the handheld's programs" FORCE)

# CMake reads this file again for each compiler check, in a scratch project
# that knows none of the cache; the settings below are for the game's own.
get_property(in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(in_try_compile)
  return()
endif()

# SDL is found through pkg-config in the sysroot, never on the build machine.
# The compiler keeps its own idea of where the C library lives.
get_filename_component(GP2X_SYSROOT "${GP2X_SYSROOT}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${GP2X_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${GP2X_SYSROOT}/usr/lib/arm-linux-gnueabi/pkgconfig:${GP2X_SYSROOT}/usr/lib/pkgconfig:${GP2X_SYSROOT}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH "${GP2X_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A shared SDL names the libraries it needs itself; let the linker find them
# in the sysroot.
set(link_flags "")
foreach(dir usr/lib/arm-linux-gnueabi usr/lib/arm-linux-gnueabi/pulseaudio usr/lib lib)
  if(IS_DIRECTORY "${GP2X_SYSROOT}/${dir}")
    string(APPEND link_flags " -Wl,-rpath-link,${GP2X_SYSROOT}/${dir}")
  endif()
endforeach()
set(CMAKE_EXE_LINKER_FLAGS_INIT "${link_flags}")
