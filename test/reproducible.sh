#!/usr/bin/env bash
# The release in DIST is reproducible: made again from a second copy of
# its source, one made under umask 077 and released with another time
# zone and language, every file is the same, byte for byte; and in its
# source tarball, unpacked alone, a plain dpkg-buildpackage with no
# SOURCE_DATE_EPOCH set makes its very package.
#
# The second copy is a clone where this is a clone with nothing left to
# commit; else (an unpacked tarball has no git, a clone may have changes
# the release in DIST was made with) a copy of the source's files.
# Usage: reproducible.sh DIST
set -u
dist=$(realpath "$1")
cd "$(dirname "$0")/.."
. test/checks.sh
version=$(sh scripts/version.sh)
arch=$(dpkg --print-architecture)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
second=$work/second

if [ -e .git ] && [ -z "$(git status --porcelain)" ]; then
    echo "   the second source: a clone of this one, made under umask 077"
    (umask 077 && git clone -q "$PWD" "$second")
else
    echo "   the second source: a copy of this one's files, made under umask 077 and dated now (this is not a clone with nothing to commit)"
    mkdir "$second"
    # Dated now, as a clone's files are: no time of a file may reach the release.
    (umask 077 && bash scripts/source-files.sh | tar --null -T - -cf - |
        tar -x --no-same-permissions --touch -C "$second")
fi
second_release() {
    (umask 077 && cd "$second" && TZ=Pacific/Chatham LANG=de_DE.UTF-8 LC_ALL= LANGUAGE=de \
        bash scripts/release.sh "$work/dist") >"$work/release.log" 2>&1 || { tail -n 30 "$work/release.log"; return 1; }
}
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

rebuilt_from_the_tarball_alone() {
    tar -xzf "$dist/snarvel-$version.tar.gz" -C "$work" &&
        (cd "$work/snarvel-$version" && env -u SOURCE_DATE_EPOCH dpkg-buildpackage -us -uc -b) >"$work/deb.log" 2>&1 ||
        { tail -n 30 "$work/deb.log"; return 1; }
    cmp "$dist/snarvel_$version-1_$arch.deb" "$work/snarvel_$version-1_$arch.deb"
}
check "the source tarball alone, with no SOURCE_DATE_EPOCH, rebuilds the very package (dpkg-buildpackage -us -uc -b)" \
    rebuilt_from_the_tarball_alone
checks_done
