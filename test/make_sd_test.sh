#!/usr/bin/env bash
# gp2x/make-sd.sh says in one line what is missing, before CMake runs, and
# a run that failed leaves nothing behind that breaks the next; a build
# that the release check refuses gets no zip, and leaves the last
# release's folder and zip as they were.
set -u
cd "$(dirname "$0")/.."
. test/checks.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build=$work/build
version=$(sh scripts/version.sh)

make_sd() { SNARVEL_GP2X_BUILD=$build bash gp2x/make-sd.sh "$@" >"$work/out" 2>"$work/err"; }
# fails_saying TEXT ARGS...: make-sd.sh fails with exactly one line on
# stderr, starting with TEXT.
fails_saying() {
    local text=$1; shift
    make_sd "$@" && return 1
    [ "$(wc -l <"$work/err")" -eq 1 ] && [ "$(head -c ${#text} "$work/err")" = "$text" ] ||
        { cat "$work/err"; return 1; }
}
cmake_never_ran() { [ ! -e "$build/CMakeCache.txt" ]; }

check "a toolchain that is not there is said in one line, naming what to install" \
    fails_saying "make-sd: no $work/nowhere/arm-linux-gnueabi-gcc: install Debian's g++-arm-linux-gnueabi" \
    -DGP2X_TOOLCHAIN_PREFIX="$work/nowhere/arm-linux-gnueabi-"
check "... before CMake ran" cmake_never_ran
check "a build CMake cannot set up is said in one line" \
    fails_saying "make-sd: CMake could not set up the build; its output is in $build/configure.log" \
    -DGP2X_SDL_INCLUDE="$work/nowhere"
check "... and leaves no cache behind" cmake_never_ran
check "the next run, in the same folder, makes the folder and its zip" make_sd
check "... and says where they are" \
    [ "$(cat "$work/out" | tail -n 2 | tr '\n' ' ')" = "$build/snarvel $build/snarvel-$version-gp2x.zip " ]

# The last good release, as an earlier run left it: a folder and its zip.
last_good_release() {
    rm -rf "$build/snarvel" "$build"/*.zip
    mkdir -p "$build/snarvel"
    echo "the last good game" >"$build/snarvel/snarvel.gpe"
    echo "the last good text" >"$build/snarvel/snarvel.txt"
    echo "the last good zip" >"$build/snarvel-$version-gp2x.zip"
    (cd "$build" && find snarvel ./*.zip -type f -exec sha256sum {} + | sort) >"$work/last-good"
}
# A toolchain that makes code for an ARMv5TE, which the ARM920T is not:
# Debian's, with the last word on the processor.
newer=$work/newer/bin
mkdir -p "$newer"
for tool in ar as ld nm objcopy objdump ranlib readelf strip; do
    ln -s "$(command -v arm-linux-gnueabi-$tool)" "$newer/arm-newer-linux-$tool"
done
for compiler in gcc g++; do
    printf '#!/bin/sh
exec arm-linux-gnueabi-%s "$@" -mcpu=arm926ej-s
' "$compiler" >"$newer/arm-newer-linux-$compiler"
    chmod +x "$newer/arm-newer-linux-$compiler"
done
refused_leaving_the_last_release() {
    make_sd -DGP2X_TOOLCHAIN_PREFIX="$newer/arm-newer-linux-" &&
        { echo "   make-sd.sh passed it"; return 1; }
    grep -qxF "FAILED: ... built for the GP2X's ARMv4T where it says what for" "$work/err" &&
        tail -n 1 "$work/err" | grep -q "^make-sd: the folder is not fit for a stock GP2X (above; all of it in $build/release-check.log): no zip was made, and the last folder and zip are as they were$" ||
        { cat "$work/err"; return 1; }
    (cd "$build" && find snarvel ./*.zip -type f -exec sha256sum {} + | sort) | cmp -s - "$work/last-good" &&
        [ ! -e "$build/staging" ] || { ls -R "$build/snarvel" "$build"/*.zip; return 1; }
}
last_good_release
check "a build for a newer processor is refused, and the last folder and zip stay as they were" \
    refused_leaving_the_last_release
checks_done
