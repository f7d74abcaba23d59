#!/usr/bin/env bash
# Builds the game for the GP2X and makes the folder for its SD card.
#
# Usage: gp2x/make-sd.sh [CMAKE_ARGS...]
#
# With the handheld's own Open2x toolchain (gcc 4.1, glibc 2.3, the old ARM
# ABI a stock GP2X runs), from its usual home or as named with
#   -DGP2X_TOOLCHAIN_PREFIX=<dir>/bin/arm-open2x-linux- -DGP2X_SYSROOT=<dir>
# it makes the release:
#
#   build-gp2x/snarvel/                  snarvel.gpe snarvel.png digits.bmp snarvel.txt
#   build-gp2x/snarvel-VERSION-gp2x.zip  that folder, the same bytes on every build
#
# The zip is made only once gp2x/check-release.sh has passed the folder:
# what a stock GP2X needs of it (the old ABI, a C library for Linux 2.4,
# ARMv4T, no folder of this machine); when it fails, it says so and no zip
# is made.
#
# snarvel.gpe is linked statically unless -DGP2X_STATIC=OFF asks for the
# device's shared libraries.
#
# A compiler for the newer ARM EABI, such as Debian's arm-linux-gnueabi-,
# makes a test build instead, for running under qemu-arm on a PC: no stock
# GP2X can start it.  It goes to build-gp2x/qemu-test/snarvel/, says so in
# its snarvel.txt, and gets no zip.
#
# Everything missing is said in one line before anything is built.
# SNARVEL_GP2X_BUILD names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${SNARVEL_GP2X_BUILD:-build-gp2x}
say() { echo "make-sd: $*" >&2; }

# The toolchain file's defaults, and what the arguments change of them.
default() { sed -n "s/^set($1 \"\([^\"]*\)\".*/\1/p" cmake/gp2x.cmake; }
prefix=$(default GP2X_TOOLCHAIN_PREFIX)
sysroot=$(default GP2X_SYSROOT)
static=ON
for arg in "$@"; do
    case $arg in
    -DGP2X_TOOLCHAIN_PREFIX=* | -DGP2X_TOOLCHAIN_PREFIX:*=*) prefix=${arg#*=} ;;
    -DGP2X_SYSROOT=* | -DGP2X_SYSROOT:*=*) sysroot=${arg#*=} ;;
    -DGP2X_STATIC=* | -DGP2X_STATIC:*=*)
        case ${arg#*=} in
        ON | on | TRUE | true | YES | yes | Y | y | 1) static=ON ;;
        *) static=OFF ;;
        esac ;;
    esac
done
sysroot=$(realpath -m "$sysroot")

if ! command -v "${prefix}g++" >/dev/null 2>&1; then
    say "no compiler at ${prefix}g++; name the GP2X toolchain with -DGP2X_TOOLCHAIN_PREFIX=<dir>/bin/arm-open2x-linux- and the root that holds its SDL 1.2 with -DGP2X_SYSROOT=<dir>"
    exit 1
fi
# Where cmake/gp2x.cmake has pkg-config look.
sdl_pc() {
    PKG_CONFIG_SYSROOT_DIR=$sysroot PKG_CONFIG_PATH= \
    PKG_CONFIG_LIBDIR=$sysroot/usr/lib/arm-linux-gnueabi/pkgconfig:$sysroot/usr/lib/pkgconfig:$sysroot/lib/pkgconfig \
        pkg-config "$@" sdl
}
if ! sdl_pc --exists; then
    say "no SDL 1.2 for ARM under $sysroot (no sdl.pc in its usr/lib/pkgconfig or lib/pkgconfig); name the root that holds it with -DGP2X_SYSROOT=<dir>"
    exit 1
fi
if [ "$static" = ON ]; then
    for lib in $(sdl_pc --static --libs-only-l); do
        archive=lib${lib#-l}.a
        found=$("${prefix}gcc" -print-file-name="$archive")
        for dir in usr/lib/arm-linux-gnueabi usr/lib lib; do
            [ -f "$sysroot/$dir/$archive" ] && found=$sysroot/$dir/$archive
        done
        if [ ! -f "$found" ]; then
            say "a static snarvel.gpe needs $archive, which neither $sysroot nor the compiler has; add -DGP2X_STATIC=OFF to use the device's shared libraries instead"
            exit 1
        fi
    done
fi

# A fresh cache every time: what this run was given is what it builds with,
# and a run that fails leaves nothing behind for the next one to trip on.
mkdir -p "$build"
rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
if ! cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/gp2x.cmake" \
        -DCMAKE_BUILD_TYPE=Release "$@" >"$build/configure.log" 2>&1; then
    say "CMake could not set up the build; its output is in $build/configure.log"
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
    exit 1
fi
cmake --build "$build" -j "$(nproc)" --target snarvel

version=$(sh scripts/version.sh)
# The folder is made beside the last one and takes its place only once it
# passes: a refused build leaves the last good folder and zip as they were.
# The old ABI ("GNU EABI" to readelf) is the handheld's; a build for a
# versioned EABI can only be a test.
if readelf -h "$build/snarvel.gpe" | grep -q 'Flags:.*Version[1-5] EABI'; then
    final=$build/qemu-test/snarvel
else
    final=$build/snarvel
fi
staging=$build/staging
rm -rf "$staging"
folder=$staging/snarvel
mkdir -p "$folder"
cp "$build/snarvel.gpe" data/digits.bmp gp2x/LGPL-2.1.txt "$folder/"
"$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$build/CMakeCache.txt")" --strip-all "$folder/snarvel.gpe"
/usr/bin/python3 tools/make-icon.py "$folder/snarvel.png" 32

# SDL and the C library are in snarvel.gpe when it is linked statically:
# their versions, for its text.
c_library_version() {
    local archive dir
    archive=$("${prefix}gcc" -print-file-name=libc.a)
    for dir in usr/lib/arm-linux-gnueabi usr/lib lib; do
        [ -f "$sysroot/$dir/libc.a" ] && archive=$sysroot/$dir/libc.a
    done
    strings -a "$archive" 2>/dev/null | sed -n 's/.*GNU C Library.* version \([0-9][0-9.]*[0-9]\).*/\1/p' | head -n 1
}
kind=release
[ "$final" = "$build/snarvel" ] || kind=test
if readelf -l "$build/snarvel.gpe" | grep -q INTERP; then
    bash gp2x/snarvel-txt.sh "$kind" dynamic >"$folder/snarvel.txt"
else
    bash gp2x/snarvel-txt.sh "$kind" static "$(sdl_pc --modversion)" "$(c_library_version)" >"$folder/snarvel.txt"
fi

if [ "$final" = "$build/snarvel" ]; then
    linked=()
    [ "$static" = ON ] || linked=(--dynamic)
    if ! bash gp2x/check-release.sh "${linked[@]}" "$folder" "$(realpath "$build")" "$sysroot" >"$build/release-check.log" 2>&1; then
        grep -E '^(FAILED|   )' "$build/release-check.log" >&2
        rm -rf "$staging"
        say "the folder is not fit for a stock GP2X (above; all of it in $build/release-check.log): no zip was made, and the last folder and zip are as they were"
        exit 1
    fi
    zip=$build/snarvel-$version-gp2x.zip
    /usr/bin/python3 tools/make-zip.py "$staging/zip" "$folder"
    rm -rf "$final" "$build"/snarvel-*-gp2x.zip
    mv "$folder" "$final"
    mv "$staging/zip" "$zip"
    echo "$final"
    echo "$zip"
else
    rm -rf "$final"
    mkdir -p "$(dirname "$final")"
    mv "$folder" "$final"
    echo "$final"
fi
rm -rf "$staging"
