#!/usr/bin/env bash
# Checks the Debian package with lintian and the desktop validators,
# installs it, starts the installed game as its desktop entry does from an
# unrelated folder, removes it again, and runs its autopkgtest.  Also checks
# what `cmake --install` lays out.  Needs root or sudo for dpkg.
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
             usr/share/doc/snarvel/LICENSE; do
        [ -e "$work/root/$f" ] || { echo "   missing: $f"; missing=1; }
    done
    return $missing
}
check "cmake --install lays the game out as Debian lays out games" installs_in_the_games_layout

# ---- One version everywhere.
same_version() {
    [ -n "$version" ] &&
        [ "$(dpkg-parsechangelog -l debian/changelog -S Version)" = "$version" ] &&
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
    deb=$dist/snarvel_${version}_$arch.deb
    build_log=$logs/deb.log
    unpack_source() {
        rm -rf "$out" && mkdir -p "$out" && tar -xzf "$dist/snarvel-$version.tar.gz" -C "$out"
    }
    check "the release's package, built from its source tarball, is there" bash -c "[ -f '$deb' ] && [ -f '$build_log' ]"
    check "... and its source tarball unpacks for the autopkgtest" unpack_source
else
    deb=$out/snarvel_${version}_$arch.deb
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

# Another package manager may hold dpkg's lock for a moment: wait for it.
apt_get() { DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"; }
installed() { dpkg-query -W -f='${Status}' snarvel 2>/dev/null | grep -q "ok installed"; }
installs() { apt_get install "$deb" >/dev/null 2>&1 && installed; }
removed() { apt_get remove snarvel >/dev/null 2>&1 && ! installed; }
check "the package installs" installs

desktop=/usr/share/applications/org.snarvel.snarvel.desktop
check "the desktop entry is valid" desktop-file-validate "$desktop"
check "... in Game and ArcadeGame" grep -qx "Categories=Game;ArcadeGame;" "$desktop"
check "... naming the class of the game's window" grep -qx "StartupWMClass=snarvel" "$desktop"
check "the AppStream metainfo is valid" appstreamcli validate --no-net /usr/share/metainfo/org.snarvel.snarvel.metainfo.xml
check "the manual page has no warnings" mandoc -T lint -W warning /usr/share/man/man6/snarvel.6.gz

# The desktop entry's command, from an unrelated folder, with the headless driver.
command=$(sed -n 's/^Exec=//p' "$desktop")
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec $command 2>"$work/stderr") &
pid=$!
sleep 1.5
check "the installed game, started as its desktop entry does ($command), plays" alive
check "... on its own SDL 1.2 over SDL 2" \
    bash -c "grep -q /usr/lib/games/snarvel/sdl2/libSDL-1.2.so.0 /proc/$pid/maps && grep -q libSDL2-2.0.so /proc/$pid/maps"
check "... with its shipped digit sheet, saying nothing" [ ! -s "$work/stderr" ]
check "... and hands over on SIGTERM with status 0" quits_with_status_0

check "the package is removed again" removed

# Its own test, as Debian's CI would run it, on this machine.  autopkgtest
# runs dpkg itself, which does not wait for another package manager's lock
# as apt does: it is waited for here, for as long as apt would wait, and the
# test run again when another took the lock meanwhile.
lock_free() {
    /usr/bin/python3 -c 'import fcntl, sys
for name in ("/var/lib/dpkg/lock-frontend", "/var/lib/dpkg/lock"):
    with open(name, "a") as f:
        try:
            fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            sys.exit(1)'
}
autopkgtest_passes() {
    local deadline=$((SECONDS + 600)) log=$out/autopkgtest.log
    while :; do
        while ! lock_free && [ $SECONDS -lt $deadline ]; do sleep 0.5; done
        autopkgtest "$deb" "$out/snarvel-$version" -- null >"$log" 2>&1 && break
        grep -q "lock was locked by another process" "$log" && [ $SECONDS -lt $deadline ] && continue
        tail -n 30 "$log"
        return 1
    done
    grep -q "^sigterm-hands-over *PASS" "$log"
}
# Another package manager holding dpkg's lock for a few seconds, as an
# update running in the background does.
hold_the_lock() {
    /usr/bin/python3 -c 'import fcntl, time
f = open("/var/lib/dpkg/lock-frontend", "a")
fcntl.lockf(f, fcntl.LOCK_EX)
g = open("/var/lib/dpkg/lock", "a")
fcntl.lockf(g, fcntl.LOCK_EX)
time.sleep(4)' &
    sleep 0.5
}
hold_the_lock
check "its autopkgtest passes (autopkgtest ... -- null), waiting for another's lock on dpkg" autopkgtest_passes
installed && removed

checks_done
