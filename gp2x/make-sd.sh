#!/usr/bin/env bash
# Builds the game for the GP2X and makes the folder for its SD card, and
# its zip, on any Debian machine: Debian's own ARM compiler makes the old
# ABI's ARMv4T code a stock GP2X runs (cmake/gp2x.cmake).
#
# Usage: gp2x/make-sd.sh [CMAKE_ARGS...]
#
#   build-gp2x/snarvel/                  snarvel.gpe snarvel.png digits.bmp snarvel.txt
#   build-gp2x/snarvel-VERSION-gp2x.zip  that folder, the same bytes on every build
#
# The zip is made only once gp2x/check-release.sh has passed the folder:
# what a stock GP2X needs of it (the old ABI, Linux 2.4, ARMv4T's
# instructions alone, no library, no folder of this machine); when it
# fails, it says so, no zip is made, and the last folder and zip are left
# as they were.
#
# What is missing is said in one line before anything is built.
# SNARVEL_GP2X_BUILD names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${SNARVEL_GP2X_BUILD:-build-gp2x}
say() { echo "make-sd: $*" >&2; }

# The toolchain file's default, and what the arguments change of it.
prefix=$(sed -n 's/^set(GP2X_TOOLCHAIN_PREFIX "\([^"]*\)".*/\1/p' cmake/gp2x.cmake)
for arg in "$@"; do
    case $arg in
    -DGP2X_TOOLCHAIN_PREFIX=* | -DGP2X_TOOLCHAIN_PREFIX:*=*) prefix=${arg#*=} ;;
    esac
done
for tool in gcc g++ strip objdump; do
    if ! command -v "$prefix$tool" >/dev/null 2>&1; then
        say "no $prefix$tool: install Debian's g++-arm-linux-gnueabi (sh scripts/deps.sh release does), or name another ARM toolchain with -DGP2X_TOOLCHAIN_PREFIX=<dir>/bin/<prefix>"
        exit 1
    fi
done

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
final=$build/snarvel
staging=$build/staging
rm -rf "$staging"
folder=$staging/snarvel
mkdir -p "$folder"
"${prefix}strip" --strip-all -o "$folder/snarvel.gpe" "$build/snarvel.gpe"
cp data/digits.bmp "$folder/"
/usr/bin/python3 tools/make-icon.py "$folder/snarvel.png" 32
bash gp2x/snarvel-txt.sh >"$folder/snarvel.txt"

if ! GP2X_TOOLCHAIN_PREFIX=$prefix bash gp2x/check-release.sh "$folder" "$build/snarvel.gpe" "$(realpath "$build")" \
        >"$build/release-check.log" 2>&1; then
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
rm -rf "$staging"
echo "$final"
echo "$zip"
