#!/usr/bin/env bash
# Makes a sysroot of Debian's armel SDL 1.2 in DIR (default build-arm/sysroot)
# for building and running the game on 32-bit ARM under qemu-arm.
#
# Debian 12 cannot install libsdl1.2-dev:armel beside the native packages,
# so the packages are downloaded and unpacked instead of installed: SDL's
# runtime with everything it needs, libstdc++ for the tests, and SDL's
# development package alone for its pkg-config file and link library.  The
# downloads stay in DIR/../debs, so a second run fetches nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
sysroot=$(realpath -m "${1:-build-arm/sysroot}")
debs=$(dirname "$sysroot")/debs
[ -f "$sysroot/.complete" ] && exit 0

say() { echo "arm-sysroot: $*" >&2; }

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
if ! dpkg --print-foreign-architectures | grep -qx armel; then
    $sudo dpkg --add-architecture armel
fi
if ! apt-cache show libsdl1.2debian:armel >/dev/null 2>&1; then
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
fi
if ! apt-cache show libsdl1.2debian:armel >/dev/null 2>&1; then
    say "the package lists have no libsdl1.2debian:armel; cannot make the ARM sysroot"
    exit 1
fi

# Every package the runtime pulls in, as apt would install it.
packages=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
               --no-breaks --no-replaces --no-enhances libsdl1.2debian:armel libstdc++6:armel |
           grep -E '^[a-z0-9]' | grep -v -e '^debconf' -e '^perl' -e '^dpkg' | sort -u)
packages="$packages libsdl1.2-dev:armel"

mkdir -p "$debs"
(
    cd "$debs"
    missing=""
    for p in $packages; do
        name=${p%%:*}
        ls "${name}"_*.deb >/dev/null 2>&1 || missing="$missing $p"
    done
    if [ -n "$missing" ]; then
        say "downloading$missing"
        apt-get download -q -o APT::Sandbox::User=root $missing >/dev/null
    fi
)

rm -rf "$sysroot"
mkdir -p "$sysroot"
for deb in "$debs"/*.deb; do
    dpkg-deb -x "$deb" "$sysroot"
done
# The loader looks in /lib and /usr/lib alike; keep one tree of libraries.
if [ -d "$sysroot/lib" ] && [ ! -L "$sysroot/lib" ]; then
    cp -a "$sysroot/lib/." "$sysroot/usr/lib/"
    rm -rf "$sysroot/lib"
    ln -s usr/lib "$sysroot/lib"
fi
touch "$sysroot/.complete"
say "made $sysroot from $(ls "$debs" | wc -l) packages"
