#!/usr/bin/env bash
# Builds a static SDL 1.2 for 32-bit ARM into DIR (default
# build-arm/static-sysroot), so that the tests can link snarvel.gpe
# statically, as the handheld's toolchain does, and run it under qemu-arm.
#
# Debian ships no static SDL that links on its own (its libSDL.a needs
# PulseAudio, X11 and more, of which there are no static libraries), so this
# builds Debian's own SDL 1.2 source, with Debian's patches, for the kind of
# system the handheld is: the framebuffer and the headless video drivers,
# the Linux joystick, no sound.  Compiled for the handheld's ARM920T with
# Debian's arm-linux-gnueabi compiler, whose C library is linked in with it.
# The source is downloaded from Debian's archive once, into DIR/../debs, and
# checked against the checksums below before it is unpacked.  The build is
# made once for each version of this script: DIR/.complete holds the
# script's checksum, and a build made by another version is made again.
set -euo pipefail
cd "$(dirname "$0")/.."
sysroot=$(realpath -m "${1:-build-arm/static-sysroot}")
debs=$(dirname "$sysroot")/debs
work=$(dirname "$sysroot")/sdl-source
recipe=$(sha256sum scripts/arm-static-sdl.sh | cut -d" " -f1)
[ "$(cat "$sysroot/.complete" 2>/dev/null)" = "$recipe" ] && exit 0

say() { echo "arm-static-sdl: $*" >&2; }

archive=http://deb.debian.org/debian/pool/main/libs/libsdl1.2
version=1.2.15+dfsg2
files="libsdl1.2_$version-8.dsc libsdl1.2_$version.orig.tar.gz libsdl1.2_$version-8.debian.tar.xz"
mkdir -p "$debs"
for f in $files; do
    [ -f "$debs/$f" ] || { say "downloading $f"; curl -fsS -o "$debs/$f.part" "$archive/$f" && mv "$debs/$f.part" "$debs/$f"; }
done
(
    cd "$debs"
    sha256sum -c --quiet <<'SUMS'
ec4d5ea4714b92f840aafcf8c759cf7914827f632e19f42b18ba6f6489f0f5e9  libsdl1.2_1.2.15+dfsg2.orig.tar.gz
f1e294c33ad395f3b0dc473ff33b84405ac7fc465e3c9d2a25fee576a96e9fc7  libsdl1.2_1.2.15+dfsg2-8.debian.tar.xz
SUMS
) || { say "the downloaded SDL source does not match its checksums"; exit 1; }

rm -rf "$work" "$sysroot"
dpkg-source --no-check -x "$debs/libsdl1.2_$version-8.dsc" "$work" >/dev/null
cd "$work"
./configure --host=arm-linux-gnueabi --prefix=/usr --disable-shared --enable-static \
    --enable-video-fbcon --enable-video-dummy --enable-joystick \
    --disable-audio --disable-cdrom --disable-loadso --disable-pth --disable-rpath \
    --disable-video-x11 --disable-video-directfb --disable-video-caca --disable-video-aalib \
    --disable-video-ggi --disable-video-svga --disable-video-vgl --disable-video-wscons \
    --disable-video-opengl --disable-video-ps2gs --disable-video-ps3 --disable-input-tslib \
    --disable-pulseaudio --disable-alsa --disable-esd --disable-arts --disable-nas --disable-oss \
    CFLAGS="-O2 -mcpu=arm920t -marm" >configure.log 2>&1 ||
    { tail -n 20 configure.log; exit 1; }
make -j "$(nproc)" >make.log 2>&1 || { tail -n 20 make.log; exit 1; }
make install DESTDIR="$sysroot" >/dev/null
echo "$recipe" >"$sysroot/.complete"
say "made $sysroot"
