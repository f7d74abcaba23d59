#!/usr/bin/env bash
# test/versions.sh passes the places it reads as they are, and fails for a
# disagreement in each one: each planted in a copy of them, one at a time.
# Usage: versions_test.sh BUILD_DIR   (a configured build, for what it made)
set -u
build=$(realpath "$1")
cd "$(dirname "$0")/.."
. test/checks.sh
version=$(sh scripts/version.sh)
date=$(sed -n 's/^set(RELEASE_DATE \([0-9-]*\))/\1/p' CMakeLists.txt)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree

# A fresh copy of what versions.sh reads, the build's outputs in tree/build.
copy() {
    rm -rf "$tree"
    mkdir -p "$tree/test" "$tree/scripts" "$tree/debian" "$tree/gp2x" "$tree/docs" "$tree/build/install"
    cp CMakeLists.txt CHANGELOG.md README.md "$tree/"
    cp test/versions.sh test/checks.sh "$tree/test/"
    cp scripts/version.sh "$tree/scripts/"
    cp debian/changelog "$tree/debian/"
    cp gp2x/snarvel.txt.in "$tree/gp2x/"
    cp docs/*.md "$tree/docs/"
    cp "$build/snarvel-start" "$tree/build/"
    cp "$build/install/org.snarvel.snarvel.metainfo.xml" "$build/install/snarvel.6" "$tree/build/install/"
}
versions_pass() { bash "$tree/test/versions.sh" "$tree/build" >"$work/out" 2>&1; }

copy
check "versions.sh passes the places as they are" versions_pass

# FILE SED_SCRIPT: what is planted, one case a line.
while IFS='|' read -r file change; do
    [ -n "$file" ] || continue
    copy
    sed -i "$change" "$tree/$file"
    if cmp -s "$tree/$file" "$file" 2>/dev/null || cmp -s "$tree/$file" "$build/${file#build/}" 2>/dev/null; then
        check "the planting in $file ($change) changes it" false
        continue
    fi
    check "versions.sh fails for $file with $change" bash -c "! bash '$tree/test/versions.sh' '$tree/build' >'$work/out' 2>&1"
done <<EOF
CMakeLists.txt|s/^project(snarvel VERSION $version /project(snarvel VERSION 9.9.9 /
CMakeLists.txt|s/^set(RELEASE_DATE $date)/set(RELEASE_DATE 2000-01-01)/
CHANGELOG.md|0,/^## $version/s//## 9.9.9/
CHANGELOG.md|0,/^\(## $version — \).*/s//\12000-01-01/
debian/changelog|1s/($version-1)/(9.9.9-1)/
debian/changelog|0,/^\( -- .*>  \).*/s//\1Sat, 01 Jan 2000 00:00:00 +0000/
build/install/org.snarvel.snarvel.metainfo.xml|s/<release version="$version"/<release version="9.9.9"/
build/install/org.snarvel.snarvel.metainfo.xml|s/date="$date"/date="2000-01-01"/
build/install/org.snarvel.snarvel.metainfo.xml|/<release version="$version"/p
build/snarvel-start|s/^version='$version'/version='9.9.9'/
build/install/snarvel.6|1s/Snarvel $version/Snarvel 9.9.9/
build/install/snarvel.6|1s/"$date"/"2000-01-01"/
gp2x/snarvel.txt.in|1s/@VERSION@/9.9.9/
README.md|0,/snarvel-$version-web.zip/s//snarvel-9.9.9-web.zip/
docs/handheld.md|\$a Older builds were called snarvel-0.9.0-gp2x.zip.
EOF
checks_done
