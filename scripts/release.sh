#!/usr/bin/env bash
# Makes every file of a release in dist/ (or DIR), from this source: in a
# clone of the project, the files of its last commit, which must be all
# there is (nothing changed, nothing git does not know); in an unpacked
# source tarball, or any copy of the source without git, its files but
# those .gitignore leaves out (builds).
#
#   snarvel-VERSION.tar.gz           the source: one top folder, no .git;
#                                    it builds, tests and releases itself
#   snarvel_VERSION-1_ARCH.deb       the Debian package, built from that
#                                    source as anyone would rebuild it
#   snarvel-VERSION-web.zip          the page: its files in one folder, with
#                                    relative paths, for any static web
#                                    server or for opening from disk
#   snarvel-VERSION-gp2x.zip         the GP2X's SD-card folder: snarvel.gpe
#                                    for a stock GP2X, from Debian's own
#                                    ARM compiler (gp2x/make-sd.sh)
#   SHA256SUMS                       the sums of all of them
#
# Reproducible: the same source gives the same files, byte for byte, on any
# machine, in any folder, under any umask, time zone or language.  The one
# time in them all is the release's own, from debian/changelog, which
# dpkg-buildpackage takes by itself in the unpacked tarball: so the
# tarball alone rebuilds the very package.  Archives hold their files in
# order, owned by root, with modes from what each file is (u+rwX,go+rX,go-w).
#
# DIR may be new, empty, or hold an earlier release: its files, named as a
# release names them, are replaced, and nothing else in DIR is touched.
# Refused, with nothing written in DIR, when DIR holds anything else (a
# file of the user's, a folder, the source itself), when the version in
# CMakeLists.txt is not the one the top entry of CHANGELOG.md and of
# debian/changelog name, when debian/changelog's entry is dated later than
# now, or when a clone has changes not committed.
#
# Usage: bash scripts/release.sh [DIR]
#        SNARVEL_RELEASE_LOGS=DIR    keeps the builds' logs there
set -euo pipefail
# DIR as given, from where this was started; dist/ in the source.
dist=$(realpath -m "${1:-$(dirname "$0")/../dist}")
cd "$(dirname "$0")/.."
say() { echo "release: $*" >&2; }

# What a release writes in DIR, by name; all it may ever delete there.
is_release_file() {
    case $1 in
    SHA256SUMS | snarvel-*.tar.gz | snarvel_*.deb | snarvel-*.zip) return 0 ;;
    esac
    return 1
}
if [ -e "$dist" ] && [ ! -d "$dist" ]; then
    say "$dist is not a folder: name a new or empty folder, or one that holds an earlier release"
    exit 1
fi
if [ -d "$dist" ]; then
    for held in "$dist"/* "$dist"/.[!.]* "$dist"/..?*; do
        [ -e "$held" ] || [ -L "$held" ] || continue
        if ! is_release_file "${held##*/}" || [ -L "$held" ] || [ ! -f "$held" ]; then
            say "$dist holds ${held##*/}, which is not a release's file: name a new or empty folder, or one that holds an earlier release"
            exit 1
        fi
    done
fi

sh scripts/deps.sh release
version=$(sh scripts/version.sh)
[ -n "$version" ] || { say "no version in CMakeLists.txt"; exit 1; }
top_entry=$(sed -n 's/^## \([^ ]*\) .*/\1/p' CHANGELOG.md | head -n 1)
if [ "$top_entry" != "$version" ]; then
    say "CMakeLists.txt says $version, but CHANGELOG.md's top entry is ${top_entry:-missing}: say what changed in $version there first"
    exit 1
fi
package_version=$(dpkg-parsechangelog -l debian/changelog -S Version)
if [ "${package_version%-*}" != "$version" ]; then
    say "CMakeLists.txt says $version, but debian/changelog's top entry is $package_version"
    exit 1
fi
# Every file is given the release's time: a time still to come would leave
# them newer than their own build, which make takes for a clock gone wrong.
release_time=$(dpkg-parsechangelog -l debian/changelog -S Timestamp)
if [ "$release_time" -gt "$(date +%s)" ]; then
    say "debian/changelog's top entry is dated $(dpkg-parsechangelog -l debian/changelog -S Date), which is still to come: date it no later than now"
    exit 1
fi
if [ -e .git ]; then
    if [ -n "$(git status --porcelain)" ]; then
        say "this clone has changes that are not committed (git status lists them): a release is made of the last commit alone"
        exit 1
    fi
fi

# The package is built as whoever unpacks the tarball would build it: in
# the caller's own umask, time zone and language.
# (env takes its -u options first: everything after the first NAME=VALUE
# is the command.)
caller_umask=$(umask)
caller_unset=(-u SOURCE_DATE_EPOCH)
caller_set=()
for variable in TZ LC_ALL; do
    if [ -n "${!variable+set}" ]; then caller_set+=("$variable=${!variable}"); else caller_unset+=(-u "$variable"); fi
done
caller_env=(env "${caller_unset[@]}" "${caller_set[@]}")
export SOURCE_DATE_EPOCH=$release_time
export TZ=UTC LC_ALL=C.UTF-8
umask 022

work=$(mktemp -d)
logs=${SNARVEL_RELEASE_LOGS:-}
keep_logs() {
    [ -z "$logs" ] || { mkdir -p "$logs" && cp "$work"/*.log "$logs/" 2>/dev/null; }
    rm -rf "$work"
}
trap keep_logs EXIT
# Made beside DIR and moved into place whole: a failed release leaves the
# last one as it was.
out=$work/dist
mkdir -p "$out"

# ---- The source, in one top folder, in order, with the release's time,
# root's, writable by root alone, executable where the file is.
name=snarvel-$version
say "the source: $name.tar.gz"
bash scripts/source-files.sh |
    tar --format=gnu --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
        --mode='u+rwX,go+rX,go-w' --transform="s,^,$name/," --no-recursion -cf - --null -T - |
    gzip -9n >"$out/$name.tar.gz"
(umask "$caller_umask" && tar -xzf "$out/$name.tar.gz" -C "$work")
source=$work/$name

# ---- The Debian package, built from that source as a distribution would:
# dpkg-buildpackage takes the time from debian/changelog by itself.
say "the Debian package, built from the source: snarvel_${package_version}_$(dpkg --print-architecture).deb"
(cd "$source" && umask "$caller_umask" && "${caller_env[@]}" dpkg-buildpackage -us -uc -b) >"$work/deb.log" 2>&1 ||
    { tail -n 40 "$work/deb.log"; say "dpkg-buildpackage failed"; exit 1; }
cp "$work"/snarvel_"$package_version"_*.deb "$out/"

# ---- The page, in a folder of its own.
say "the page: $name-web.zip"
web=$work/$name-web
(cd "$source" && bash web/build.sh "$web") >"$work/web.log" 2>&1 ||
    { tail -n 40 "$work/web.log"; say "web/build.sh failed"; exit 1; }
/usr/bin/python3 tools/make-zip.py "$out/$name-web.zip" "$web"

# ---- The GP2X's SD-card folder, checked for a stock GP2X and zipped.
say "the GP2X's SD-card folder: $name-gp2x.zip"
(cd "$source" && SNARVEL_GP2X_BUILD=$work/gp2x bash gp2x/make-sd.sh) >"$work/gp2x.log" 2>&1 ||
    { tail -n 40 "$work/gp2x.log"; say "gp2x/make-sd.sh failed"; exit 1; }
cp "$work/gp2x/$name-gp2x.zip" "$out/"

say "the sums: SHA256SUMS"
(cd "$out" && sha256sum -- *.tar.gz *.deb *.zip >SHA256SUMS)
# In place of the earlier release's files, and of nothing else: DIR held
# no other, or the release was refused above.
mkdir -p "$dist"
for held in "$dist"/*; do
    if [ -f "$held" ] && is_release_file "${held##*/}"; then
        rm -f "$held"
    fi
done
for made in "$out"/*; do
    mv "$made" "$dist/"
done
ls -d "$dist"/*
