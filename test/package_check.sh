#!/usr/bin/env bash
# Checks the Debian package with lintian, and in a throwaway copy of this
# machine (test/package_installed.sh) installs it, checks its desktop files,
# starts the installed game as its desktop entry does, removes it again, and
# runs its autopkgtest.  Also checks what `cmake --install` lays out.  Needs
# root, or sudo, for the copy.
# Usage: package_check.sh [DIST LOGS]
#   the package scripts/release.sh made in DIST, from its source tarball,
#   with the build's log in LOGS (SNARVEL_RELEASE_LOGS); without them, a
#   package built here from a copy of the working tree (in build-deb/)
set -u
cd "$(dirname "$0")/.."
out=$PWD/build-deb
dist=${1:+$(realpath "$1")}
logs=${2:+$(realpath "$2")}
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
version=$(sh scripts/version.sh)
. test/checks.sh
work=$(mktemp -d)
trap 'kill -9 $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

# ---- What cmake --install lays out, under a prefix of its own.
installs_in_the_games_layout() {
    cmake -S . -B "$work/cmake-build" -DCMAKE_INSTALL_PREFIX=/usr >/dev/null &&
        cmake --build "$work/cmake-build" -j "$(nproc)" >/dev/null &&
        DESTDIR="$work/root" cmake --install "$work/cmake-build" >/dev/null || return 1
    local f missing=0
    for f in usr/games/snarvel usr/lib/games/snarvel/snarvel usr/lib/games/snarvel/sdl2/libSDL-1.2.so.0 \
             usr/share/games/snarvel/digits.bmp \
             usr/share/applications/org.snarvel.snarvel.desktop \
             usr/share/metainfo/org.snarvel.snarvel.metainfo.xml usr/share/man/man6/snarvel.6 \
             usr/share/icons/hicolor/16x16/apps/snarvel.png usr/share/icons/hicolor/256x256/apps/snarvel.png \
             usr/share/icons/hicolor/scalable/apps/snarvel.svg \
             usr/share/doc/snarvel/LICENSE usr/share/doc/snarvel/docs/handheld.md; do
        [ -e "$work/root/$f" ] || { echo "   missing: $f"; missing=1; }
    done
    return $missing
}
check "cmake --install lays the game out as Debian lays out games" installs_in_the_games_layout

# ---- One version everywhere.
same_version() {
    [ -n "$version" ] &&
        [ "$(dpkg-parsechangelog -l debian/changelog -S Version)" = "$version-1" ] &&
        grep -q "^## $version " CHANGELOG.md &&
        grep -q "release version=\"$version\"" "$work/root/usr/share/metainfo/org.snarvel.snarvel.metainfo.xml" &&
        grep -q "\"Snarvel $version\"" "$work/root/usr/share/man/man6/snarvel.6"
}
check "the package, the change log, the metainfo and the manual page carry version $version" same_version
check "the icons are what tools/make-icon.py draws" bash -c '
    /usr/bin/python3 tools/make-icon.py "'"$work"'/icon.svg" && cmp -s "'"$work"'/icon.svg" desktop/icons/snarvel.svg &&
    for size in 16 22 24 32 48 64 128 256; do
        /usr/bin/python3 tools/make-icon.py "'"$work"'/icon.png" $size &&
            cmp -s "'"$work"'/icon.png" desktop/icons/snarvel-$size.png || exit 1
    done'

# ---- The package.
arch=$(dpkg --print-architecture)
if [ -n "$dist" ]; then
    deb=$dist/snarvel_${version}-1_$arch.deb
    build_log=$logs/deb.log
    unpack_source() {
        rm -rf "$out" && mkdir -p "$out" && tar -xzf "$dist/snarvel-$version.tar.gz" -C "$out"
    }
    check "the release's package, built from its source tarball, is there" bash -c "[ -f '$deb' ] && [ -f '$build_log' ]"
    check "... and its source tarball unpacks for the autopkgtest" unpack_source
else
    deb=$out/snarvel_${version}-1_$arch.deb
    build_log=$out/build.log
    build_package() {
        rm -rf "$out"
        mkdir -p "$out/snarvel-$version"
        tar --exclude='./build*' --exclude=./dist --exclude=./.git -cf - . | tar -x -C "$out/snarvel-$version"
        (cd "$out/snarvel-$version" && dpkg-buildpackage -us -uc -b) >"$build_log" 2>&1 ||
            { tail -n 30 "$build_log"; return 1; }
    }
    check "dpkg-buildpackage -us -uc -b builds the package" build_package
fi
check "... running the unit tests as it builds" \
    bash -c "grep -qE '^100% tests passed, 0 tests failed out of [0-9]+' '$build_log'"
check "... with Debian's hardening flags and not one compiler warning" \
    bash -c "grep -q -- '-D_FORTIFY_SOURCE=2' '$build_log' && ! grep -q 'warning:' '$build_log'"
check "... clean under lintian (no error, no warning)" \
    lintian --fail-on error,warning "$deb"
check "... depending on the SDL 1.2 runtime as Debian's SDL games do, and on SDL 2 for its own" \
    bash -c "dpkg-deb -f '$deb' Depends | grep -q 'libsdl1.2debian' && dpkg-deb -f '$deb' Depends | grep -q 'libsdl2-2.0-0'"

# ---- Installed, played and removed, in a throwaway copy of this machine:
# a snarvel package a player has installed here stays as it was, and so
# does everything else dpkg knows.
what_dpkg_knows() {
    dpkg --print-foreign-architectures
    dpkg-query -W -f='${Package}:${Architecture} ${Version} ${db:Status-Abbrev}\n'
}
what_dpkg_knows >"$work/dpkg-before"
checks_from $sudo bash test/throwaway_root.sh bash test/package_installed.sh "$deb" "$out/snarvel-$version"
what_dpkg_knows >"$work/dpkg-after"
check "this machine's packages and architectures are as they were" cmp -s "$work/dpkg-before" "$work/dpkg-after"

checks_done
