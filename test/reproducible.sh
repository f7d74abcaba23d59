#!/usr/bin/env bash
# The release in DIST is reproducible: made again from a second copy of
# its source, one made under umask 077 and released with another time
# zone and language, every file is the same, byte for byte.  The second
# release's package is built, as release.sh builds every one, by a plain
# dpkg-buildpackage with no SOURCE_DATE_EPOCH set, in its source tarball
# unpacked alone, and here under that umask, time zone and language: so
# the tarball alone, wherever it is unpacked, rebuilds the very package.
# It is built with DEB_BUILD_OPTIONS=nocheck, as Debian's rule is that
# leaving the tests out changes nothing in a package; the first release's
# build ran them.
#
# The second copy is made from SOURCE, the copy of the source the release
# in DIST was made from, not from this one's files as they are now: a
# clone's files may change between the two releases (a contributor's log
# of this very run, written into the clone), and a release is of one
# moment's files.  A file that changes in this source meanwhile is planted
# here, to show that nothing of it reaches the second release.
# Usage: reproducible.sh DIST SOURCE
set -u
dist=$(realpath "$1")
source=$(realpath "$2")
cd "$(dirname "$0")/.."
. test/checks.sh
version=$(sh scripts/version.sh)
work=$(mktemp -d)
probe=$PWD/reproducible-probe-$$.log
trap 'rm -rf "$work" "$probe"' EXIT
second=$work/second

date +%s%N >"$probe"
echo "   the second source: a copy of the first release's, made under umask 077 and dated now"
mkdir "$second"
# Dated now, as a clone's files are: no time of a file may reach the release.
(umask 077 && cd "$source" && bash scripts/source-files.sh | tar --null -T - -cf - |
    tar -x --no-same-permissions --touch -C "$second")
second_release() {
    (umask 077 && cd "$second" && TZ=Pacific/Chatham LANG=de_DE.UTF-8 LC_ALL= LANGUAGE=de \
        DEB_BUILD_OPTIONS=nocheck bash scripts/release.sh "$work/dist") >"$work/release.log" 2>&1 || { tail -n 30 "$work/release.log"; return 1; }
}
# What release.sh builds the package in, seen by a dpkg-buildpackage of
# the test's own that records it and fails the release: the caller's
# umask, and each of TZ, LC_ALL and LANG as the caller has it, set, empty
# or unset.
built_as_a_rebuilder_would() {
    mkdir -p "$work/bin" &&
        printf '%s\n' '#!/bin/sh' \
            'echo "$(umask) TZ=${TZ-unset} LC_ALL=${LC_ALL-unset} LANG=${LANG-unset} SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH-unset}" >"$SEEN"' \
            'exit 1' >"$work/bin/dpkg-buildpackage" &&
        chmod +x "$work/bin/dpkg-buildpackage" || return 1
    # The caller's settings but one, as a caller commonly has them.
    local -A usual=([TZ]=Asia/Kathmandu [LC_ALL]=fr_FR.UTF-8 [LANG]=de_DE.UTF-8)
    local variable state other want seen ok=0
    for variable in TZ LC_ALL LANG; do
        for state in set empty unset; do
            want=$(umask 027 && umask)
            for other in TZ LC_ALL LANG; do
                if [ "$other" != "$variable" ] || [ "$state" = set ]; then
                    want+=" $other=${usual[$other]}"
                elif [ "$state" = empty ]; then
                    want+=" $other="
                else
                    want+=" $other=unset"
                fi
            done
            want+=" SOURCE_DATE_EPOCH=unset"
            rm -f "$work/seen"
            (
                umask 027 && cd "$second" || exit 1
                export PATH=$work/bin:$PATH SEEN=$work/seen
                for other in TZ LC_ALL LANG; do export "$other=${usual[$other]}"; done
                case $state in
                empty) export "$variable=" ;;
                unset) unset "$variable" ;;
                esac
                bash scripts/release.sh "$work/refused"
            ) >/dev/null 2>&1 && { echo "   $variable $state: it released with the stand-in's failure"; ok=1; }
            seen=$(cat "$work/seen" 2>/dev/null || echo "no package build")
            [ "$seen" = "$want" ] || { echo "   $variable $state: saw $seen; want: $want"; ok=1; }
        done
    done
    return $ok
}
check "release.sh builds the package in the caller's umask, and TZ, LC_ALL and LANG each set, empty or unset as the caller has them, with no SOURCE_DATE_EPOCH" \
    built_as_a_rebuilder_would
check "the second source makes a release" second_release
same_files() {
    local f same=0
    [ "$(ls "$dist")" = "$(ls "$work/dist")" ] || { echo "   files: $(ls "$dist") / $(ls "$work/dist")"; return 1; }
    for f in "$dist"/*; do
        cmp -s "$f" "$work/dist/$(basename "$f")" || { echo "   differs: $(basename "$f")"; same=1; }
    done
    return $same
}
check "... of the same files, byte for byte" same_files

checks_done
