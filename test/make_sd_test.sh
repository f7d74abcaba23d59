#!/usr/bin/env bash
# gp2x/make-sd.sh says in one line what is missing, before CMake runs where
# it can, and a run that failed leaves nothing behind that breaks the next;
# a build for the old ABI that the release check refuses gets no zip, and
# leaves the last release's folder and zip as they were.
# Uses Debian's ARM compiler and the sysroot of scripts/arm-sysroot.sh.
# Usage: make_sd_test.sh SYSROOT
set -u
sysroot=$(realpath "$1")
cd "$(dirname "$0")/.."
. test/checks.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build=$work/build
debian=-DGP2X_TOOLCHAIN_PREFIX=arm-linux-gnueabi-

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

check "without the Open2x toolchain at its usual home, it says where it looked" \
    fails_saying "make-sd: no compiler at /opt/open2x/gcc-4.1.1-glibc-2.3.6/bin/arm-open2x-linux-g++; name the GP2X toolchain with -DGP2X_TOOLCHAIN_PREFIX="
check "... before CMake ran" cmake_never_ran
check "a named toolchain that is not there is said the same way" \
    fails_saying "make-sd: no compiler at $work/nowhere/bin/arm-open2x-linux-g++;" \
    -DGP2X_TOOLCHAIN_PREFIX="$work/nowhere/bin/arm-open2x-linux-"
check "a sysroot without SDL is said in one line" \
    fails_saying "make-sd: no SDL 1.2 for ARM under $work/empty (no sdl.pc" "$debian" -DGP2X_SYSROOT="$work/empty"
check "a static link Debian's sysroot cannot make is said in one line" \
    fails_saying "make-sd: a static snarvel.gpe needs libasound.a, which neither $sysroot nor the compiler has; add -DGP2X_STATIC=OFF" \
    "$debian" -DGP2X_SYSROOT="$sysroot"
check "... before CMake ran" cmake_never_ran
check "a build CMake cannot set up is said in one line" \
    fails_saying "make-sd: CMake could not set up the build; its output is in $build/configure.log" \
    "$debian" -DGP2X_SYSROOT="$sysroot" -DGP2X_STATIC=OFF -DCMAKE_CXX_FLAGS=-mno-such-option
check "... and leaves no cache behind" cmake_never_ran
check "the next run, in the same folder, builds the test folder" \
    make_sd "$debian" -DGP2X_SYSROOT="$sysroot" -DGP2X_STATIC=OFF
check "... and says where it is" [ "$(cat "$work/out" | tail -n 1)" = "$build/qemu-test/snarvel" ]

# A toolchain for the old ABI whose C library is newer than the GP2X's:
# Debian's compiler, with what it links marked for the old ABI.  make-sd.sh
# takes its build for a release, and the release check must stop the zip.
old=$work/old-abi/bin
mkdir -p "$old"
for tool in ar as ld nm objcopy objdump ranlib readelf strip; do
    ln -s "$(command -v arm-linux-gnueabi-$tool)" "$old/arm-old-linux-$tool"
done
for compiler in gcc g++; do
    cat >"$old/arm-old-linux-$compiler" <<EOF
#!/bin/sh
arm-linux-gnueabi-$compiler "\$@" || exit
out="" link=yes previous=""
for arg in "\$@"; do
    case \$arg in -c | -S | -E) link=no ;; esac
    [ "\$previous" = -o ] && out=\$arg
    previous=\$arg
done
[ \$link = yes ] && [ -n "\$out" ] || exit 0
/usr/bin/python3 -c 'import struct, sys
f = open(sys.argv[1], "r+b"); f.seek(36); flags = struct.unpack("<I", f.read(4))[0]
f.seek(36); f.write(struct.pack("<I", flags & 0xFFFFFF))' "\$out"
EOF
    chmod +x "$old/arm-old-linux-$compiler"
done
# The last good release, as an earlier run left it: a folder and its zip.
last_good_release() {
    rm -rf "$build/snarvel" "$build"/*.zip
    mkdir -p "$build/snarvel"
    echo "the last good game" >"$build/snarvel/snarvel.gpe"
    echo "the last good text" >"$build/snarvel/snarvel.txt"
    echo "the last good zip" >"$build/snarvel-$(sh scripts/version.sh)-gp2x.zip"
    (cd "$build" && find snarvel ./*.zip -type f -exec sha256sum {} + | sort) >"$work/last-good"
}
refused_leaving_the_last_release() {
    make_sd -DGP2X_TOOLCHAIN_PREFIX="$old/arm-old-linux-" -DGP2X_SYSROOT="$sysroot" -DGP2X_STATIC=OFF &&
        { echo "   make-sd.sh passed it"; return 1; }
    grep -qxF "FAILED: ... whose C library runs on the GP2X's Linux 2.4" "$work/err" &&
        tail -n 1 "$work/err" | grep -q "^make-sd: the folder is not fit for a stock GP2X (above; all of it in $build/release-check.log): no zip was made, and the last folder and zip are as they were$" ||
        { cat "$work/err"; return 1; }
    (cd "$build" && find snarvel ./*.zip -type f -exec sha256sum {} + | sort) | cmp -s - "$work/last-good" &&
        [ ! -e "$build/staging" ] || { ls -R "$build/snarvel" "$build"/*.zip; return 1; }
}
last_good_release
check "a build for the old ABI with a C library for a newer kernel is refused, and the last folder and zip stay as they were" \
    refused_leaving_the_last_release
checks_done
