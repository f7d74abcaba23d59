#!/usr/bin/env bash
# One version everywhere: the version in project() of CMakeLists.txt is the
# one the change logs open with, the metainfo's newest release, what
# `snarvel --version` says, the manual page's, the handheld's text's, and
# every release file the README names.
# Usage: versions.sh BUILD_DIR   (a configured build, for what it made)
set -u
build=$(realpath "$1")
cd "$(dirname "$0")/.."
. test/checks.sh
version=$(sh scripts/version.sh)
date=$(sed -n 's/^set(RELEASE_DATE \([0-9-]*\))/\1/p' CMakeLists.txt)
echo "   version $version of $date"

check "CMakeLists.txt names a version and a date" bash -c "[ -n '$version' ] && [ -n '$date' ]"
check "CHANGELOG.md opens with it, of that date" \
    [ "$(grep -m1 '^## ' CHANGELOG.md)" = "## $version — $date" ]
check "debian/changelog opens with it, the package's first revision of it, of that date" bash -c "
    [ \"\$(dpkg-parsechangelog -l debian/changelog -S Version)\" = '$version-1' ] &&
    [ \"\$(date -u -d \"\$(dpkg-parsechangelog -l debian/changelog -S Date)\" +%F)\" = '$date' ]"
check "the metainfo's newest release is it" \
    grep -q "<release version=\"$version\" date=\"$date\"/>" "$build/install/org.snarvel.snarvel.metainfo.xml"
check "... and no release is listed twice" bash -c \
    "[ -z \"\$(grep -o 'release version=\"[^\"]*\"' '$build/install/org.snarvel.snarvel.metainfo.xml' | sort | uniq -d)\" ]"
check "snarvel --version says it" [ "$("$build/snarvel-start" --version)" = "snarvel $version" ]
check "the manual page is of it" grep -q "^\.TH SNARVEL 6 \"$date\" \"Snarvel $version\"" "$build/install/snarvel.6"
check "the handheld's text takes it from the build" grep -q '^SNARVEL @VERSION@$' gp2x/snarvel.txt.in
# Every release file named in the README and the docs: of this version.
named_files_are_of_it() {
    local wrong
    wrong=$(grep -ohE 'snarvel(_|-)[0-9]+\.[0-9]+\.[0-9]+[-_a-z0-9]*\.(deb|zip|tar\.gz)' README.md docs/*.md |
            grep -vE "^snarvel(_|-)$version(_|-|\.)" | sort -u)
    [ -z "$wrong" ] || { echo "   named: $wrong"; return 1; }
}
check "every release file the README and the docs name is of it" named_files_are_of_it
checks_done
