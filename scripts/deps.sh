#!/bin/sh
# Installs, on Debian 12, what this machine lacks to build and play the game
# ("play"), to build and serve it for a browser ("web"), to make a release
# ("release"), to build it with its tests ("test-build"), or also to run
# them ("test").  Runs apt-get as root, or through sudo, once, and only when
# something is missing.
set -e
packages="g++ cmake make pkg-config libsdl1.2-dev libsdl2-dev"
web="cmake emscripten python3-pil"
# The Debian package's build, its unit tests among it, the page, and the
# GP2X's folder.
release="$packages $web git build-essential debhelper dpkg-dev libgtest-dev imagemagick g++-arm-linux-gnueabi"
case ${1:-play} in
web) packages=$web ;;
release) packages=$release ;;
esac
# The test build: the game, its own SDL, and the tests that play it under X.
test_build="$release libgtest-dev googletest libx11-dev libxtst-dev"
if [ "${1:-play}" = test-build ]; then
    packages=$test_build
fi
if [ "${1:-play}" = test ]; then
    packages="$test_build libsdl1.2-compat chromium chromium-driver python3-selenium webkit2gtk-driver"
    packages="$packages firefox-esr python3-websockets"
    packages="$packages xvfb"
    packages="$packages qemu-user file python3-pil imagemagick"
    packages="$packages clang libclang-rt-14-dev valgrind"
    packages="$packages build-essential debhelper lintian desktop-file-utils appstream mandoc autopkgtest"
    packages="$packages openbox weston xwayland"
fi
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "Installing:$missing"
# Another package manager (an update running in the background) may hold
# dpkg's lock for a while: wait for it rather than fail.
wait_for_lock="-o DPkg::Lock::Timeout=600"
$sudo apt-get $wait_for_lock update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get $wait_for_lock install -y -qq --no-install-recommends $missing
