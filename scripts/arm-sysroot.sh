#!/usr/bin/env bash
# Makes a sysroot of Debian's armel SDL 1.2 in DIR (default build-arm/sysroot)
# for building and running the game on 32-bit ARM under qemu-arm.
#
# Debian 12 cannot install libsdl1.2-dev:armel beside the native packages,
# so the packages are downloaded and unpacked instead of installed: SDL's
# runtime with everything it needs, libstdc++ for the tests, and SDL's
# development package alone for its pkg-config file and link library.  They
# come through an apt of the script's own (its lists, cache and an empty
# record of what is installed, in DIR/../apt), whose machine is armel, from
# this machine's own sources: dpkg and apt here are left as they were, with
# no new architecture.  The downloads stay in DIR/../debs, so a second run
# fetches nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
sysroot=$(realpath -m "${1:-build-arm/sysroot}")
debs=$(dirname "$sysroot")/debs
apt_dir=$(dirname "$sysroot")/apt
[ -f "$sysroot/.complete" ] && exit 0

say() { echo "arm-sysroot: $*" >&2; }

mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
touch "$apt_dir/status"
apt_config=(-o APT::Architecture=armel -o APT::Architectures=armel
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::State::Status="$apt_dir/status"
    -o Dir::Cache="$apt_dir/cache" -o APT::Sandbox::User="$(id -un)")
if ! apt-cache "${apt_config[@]}" show libsdl1.2debian >/dev/null 2>&1; then
    # A source with no armel (the security archive) is passed over with a
    # warning; what matters is that the main archive's lists came.
    apt-get "${apt_config[@]}" update -qq || true
fi
if ! apt-cache "${apt_config[@]}" show libsdl1.2debian >/dev/null 2>&1; then
    say "this machine's apt sources have no libsdl1.2debian for armel; cannot make the ARM sysroot"
    exit 1
fi

# Every package the runtime pulls in, as apt would install it.
packages=$(apt-cache "${apt_config[@]}" depends --recurse --no-recommends --no-suggests --no-conflicts \
               --no-breaks --no-replaces --no-enhances libsdl1.2debian libstdc++6 |
           grep -E '^[a-z0-9]' | grep -v -e '^debconf' -e '^perl' -e '^dpkg' | sort -u)
packages="$packages libsdl1.2-dev"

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
        apt-get "${apt_config[@]}" download -q $missing >/dev/null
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
