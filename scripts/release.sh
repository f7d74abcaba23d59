#!/usr/bin/env bash
# Makes every file of a release, from the last commit, in dist/ (or DIR):
#
#   snarvel-VERSION.tar.gz        the source: one top folder, no .git; it
#                                 builds and tests on its own
#   snarvel_VERSION_ARCH.deb      the Debian package, built from that source
#   snarvel-VERSION-web.zip       the page: its files in one folder, with
#                                 relative paths, for any static web server
#   snarvel-VERSION-gp2x.zip      the handheld's SD-card folder, made only
#                                 where the Open2x toolchain is
#   SHA256SUMS                    the sums of all of them
#
# Reproducible: made again from the same commit, anywhere, every file is the
# same, byte for byte.  Times are the last commit's (SOURCE_DATE_EPOCH);
# archives hold their files in order, owned by root, with fixed modes.
#
# Usage: bash scripts/release.sh [DIR]
#        GP2X_TOOLCHAIN_PREFIX=... GP2X_SYSROOT=...   another Open2x toolchain
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
say() { echo "release: $*" >&2; }

sh scripts/deps.sh release
dist=$(realpath -m "${1:-dist}")
version=$(sed -n 's/^project(snarvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { say "no version in CMakeLists.txt"; exit 1; }
if ! git rev-parse --verify -q HEAD >/dev/null; then
    say "not in a clone of the project's repository: the release is made of its last commit"
    exit 1
fi
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    say "the working tree has changes not committed; the release is made of the last commit, without them"
fi
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
export TZ=UTC LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$dist"
mkdir -p "$dist"

# ---- The source, as the last commit holds it.
name=snarvel-$version
# Modes as a umask of 022 leaves them, whatever the git configuration says.
git -c tar.umask=022 archive --format=tar --prefix="$name/" HEAD | gzip -9n >"$dist/$name.tar.gz"
tar -xzf "$dist/$name.tar.gz" -C "$work"
source=$work/$name
echo "$dist/$name.tar.gz"

# ---- The Debian package, built from that source alone.
(cd "$source" && dpkg-buildpackage -us -uc -b) >"$work/deb.log" 2>&1 ||
    { tail -n 40 "$work/deb.log"; say "dpkg-buildpackage failed"; exit 1; }
deb=$(ls "$work"/snarvel_"$version"_*.deb)
cp "$deb" "$dist/"
echo "$dist/$(basename "$deb")"

# ---- The page, in a folder of its own.
web=$work/$name-web
(cd "$source" && bash web/build.sh "$web") >"$work/web.log" 2>&1 ||
    { tail -n 40 "$work/web.log"; say "web/build.sh failed"; exit 1; }
/usr/bin/python3 tools/make-zip.py "$dist/$name-web.zip" "$web"
echo "$dist/$name-web.zip"

# ---- The handheld's folder, where its own toolchain is.
prefix=${GP2X_TOOLCHAIN_PREFIX:-$(sed -n 's/^set(GP2X_TOOLCHAIN_PREFIX "\([^"]*\)".*/\1/p' cmake/gp2x.cmake)}
sysroot=${GP2X_SYSROOT:-$(sed -n 's/^set(GP2X_SYSROOT "\([^"]*\)".*/\1/p' cmake/gp2x.cmake)}
if command -v "${prefix}g++" >/dev/null 2>&1; then
    (cd "$source" && SNARVEL_GP2X_BUILD=$work/gp2x bash gp2x/make-sd.sh \
        -DGP2X_TOOLCHAIN_PREFIX="$prefix" -DGP2X_SYSROOT="$sysroot") >"$work/gp2x.log" 2>&1 ||
        { tail -n 40 "$work/gp2x.log"; say "gp2x/make-sd.sh failed"; exit 1; }
    cp "$work/gp2x/$name-gp2x.zip" "$dist/"
    echo "$dist/$name-gp2x.zip"
else
    say "no Open2x toolchain at ${prefix}g++, so no $name-gp2x.zip (name one with GP2X_TOOLCHAIN_PREFIX and GP2X_SYSROOT)"
fi

(cd "$dist" && sha256sum -- *.tar.gz *.deb *.zip >SHA256SUMS)
echo "$dist/SHA256SUMS"
