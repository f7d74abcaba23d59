#!/usr/bin/env bash
# Makes every file of a release, from the files git knows in this clone
# (those of the last commit, with any changes made since), in dist/ (or DIR):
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
#        SNARVEL_RELEASE_LOGS=DIR                      keeps the builds' logs there
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
say() { echo "release: $*" >&2; }

sh scripts/deps.sh release
dist=$(realpath -m "${1:-dist}")
version=$(sh scripts/version.sh)
[ -n "$version" ] || { say "no version in CMakeLists.txt"; exit 1; }
if ! git rev-parse --verify -q HEAD >/dev/null; then
    say "not in a clone of the project's repository, whose files and last commit make the release"
    exit 1
fi
if [ -n "$(git status --porcelain)" ]; then
    say "the working tree differs from the last commit: this release holds its changes"
fi
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
export TZ=UTC LC_ALL=C.UTF-8

work=$(mktemp -d)
logs=${SNARVEL_RELEASE_LOGS:-}
keep_logs() {
    [ -z "$logs" ] || { mkdir -p "$logs" && cp "$work"/*.log "$logs/" 2>/dev/null; }
    rm -rf "$work"
}
trap keep_logs EXIT
rm -rf "$dist"
mkdir -p "$dist"

# ---- The source: every file git knows, and no other, in one top folder,
# in order, with the last commit's time, root's, writable by root alone.
name=snarvel-$version
git ls-files -z --cached --others --exclude-standard | sort -zu |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --format=gnu --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
        --mode='u+rw,go+r,go-w' --transform="s,^,$name/," --no-recursion -cf - --null -T - |
    gzip -9n >"$dist/$name.tar.gz"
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
