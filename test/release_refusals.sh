#!/usr/bin/env bash
# scripts/release.sh refuses, in one line, and leaves the last release in
# its folder as it was: in a clone with a change not committed or a file
# git does not know, wherever the change logs' top entries are not the
# version being released, and where the package's is dated in the future.
# It also refuses a folder to release into that holds anything but an
# earlier release's files, and deletes nothing of it.  Each case in a fresh
# repository made from this source's files (so that it runs in an unpacked
# tarball too).
set -u
cd "$(dirname "$0")/.."
. test/checks.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
repo=$work/repo
dist=$work/dist
version=$(sh scripts/version.sh)

fresh_repository() {
    rm -rf "$repo" "$dist"
    mkdir -p "$repo" "$dist"
    bash scripts/source-files.sh | tar --null -T - -cf - | tar -x -C "$repo"
    git -C "$repo" init -q &&
        git -C "$repo" add -A &&
        git -C "$repo" -c user.name=test -c user.email=test@example.org commit -qm "the source"
    echo "the last release" >"$dist/SHA256SUMS"
}
# refused TEXT: release.sh fails with one line on stderr starting TEXT,
# and the folder holds the last release alone.
refused() {
    (cd "$repo" && bash scripts/release.sh "$dist") >"$work/out" 2>"$work/err" && { echo "   it made a release"; return 1; }
    [ "$(grep -cv '^Installing:' "$work/err")" -eq 1 ] && grep -q "^$1" "$work/err" ||
        { cat "$work/err"; return 1; }
    [ "$(ls "$dist")" = SHA256SUMS ] && [ "$(cat "$dist/SHA256SUMS")" = "the last release" ] ||
        { echo "   the folder now holds: $(ls "$dist")"; return 1; }
}
commit() { git -C "$repo" -c user.name=test -c user.email=test@example.org commit -qam "$1"; }

fresh_repository
echo "// changed" >>"$repo/src/game.cpp"
check "a clone with a change not committed is refused" refused "release: this clone has changes that are not committed"

fresh_repository
touch "$repo/notes.txt"
check "... and one with a file git does not know" refused "release: this clone has changes that are not committed"

fresh_repository
sed -i "0,/^## $version /s//## 9.9.9 /" "$repo/CHANGELOG.md"
commit "another version on top"
check "CHANGELOG.md opening with another version is refused" \
    refused "release: CMakeLists.txt says $version, but CHANGELOG.md's top entry is 9.9.9"

fresh_repository
sed -i "1s/($version-1)/(9.9.9-1)/" "$repo/debian/changelog"
commit "another version on top"
check "... and so is debian/changelog opening with another" \
    refused "release: CMakeLists.txt says $version, but debian/changelog's top entry is 9.9.9-1"

fresh_repository
tomorrow=$(date -R -d tomorrow)
sed -i "0,/^\( -- .*>\)  .*/s//\\1  $tomorrow/" "$repo/debian/changelog"
commit "dated tomorrow"
check "... and so is debian/changelog's top entry dated tomorrow" \
    refused "release: debian/changelog's top entry is dated $tomorrow, which is still to come"

# Dated this very second, it has come: the clock is pinned to the entry's
# second, and the release goes on to its next check (a change left in the
# clone, which it refuses).
fresh_repository
stamp=$(dpkg-parsechangelog -l "$repo/debian/changelog" -S Timestamp)
mkdir -p "$work/bin"
cat >"$work/bin/date" <<DATE
#!/bin/sh
[ "\$*" = "+%s" ] && { echo $stamp; exit 0; }
exec /bin/date "\$@"
DATE
chmod +x "$work/bin/date"
echo "// changed" >>"$repo/src/game.cpp"
PATH=$work/bin:$PATH check "... but not one dated this very second" \
    refused "release: this clone has changes that are not committed"

fresh_repository
rm -rf "$repo/.git"
sed -i "0,/^## $version /s//## 9.9.9 /" "$repo/CHANGELOG.md"
check "... in a source with no git too" \
    refused "release: CMakeLists.txt says $version, but CHANGELOG.md's top entry is 9.9.9"
# A folder that holds what the release did not make: refused in one line,
# before anything is installed or built, and left as it was.
# refused_folder DIR TEXT: as refused, for DIR, whose listing is unchanged.
refused_folder() {
    local folder=$1 text=$2 before after
    before=$(find "$folder" -printf '%p %s %T@\n' 2>/dev/null | sort)
    (cd "$repo" && bash scripts/release.sh "$folder") >"$work/out" 2>"$work/err" && { echo "   it made a release"; return 1; }
    [ "$(grep -cv '^Installing:' "$work/err")" -eq 1 ] && grep -qF "$text" "$work/err" || { cat "$work/err"; return 1; }
    after=$(find "$folder" -printf '%p %s %T@\n' 2>/dev/null | sort)
    [ "$before" = "$after" ] || { echo "   the folder changed:"; diff <(echo "$before") <(echo "$after"); return 1; }
}
fresh_repository
echo "my notes" >"$dist/notes.txt"
check "a folder that holds a file of the user's beside a release is refused, and kept as it was" \
    refused_folder "$dist" "release: $dist holds notes.txt, which is not a release's file"
fresh_repository
mkdir "$dist/snarvel-1.0.0.zip"
check "... and one holding a folder, however it is named" \
    refused_folder "$dist" "release: $dist holds snarvel-1.0.0.zip, which is not a release's file"
fresh_repository
ln -s "$repo/README.md" "$dist/snarvel-1.0.0.tar.gz"
check "... and one holding a link, however it is named" \
    refused_folder "$dist" "release: $dist holds snarvel-1.0.0.tar.gz, which is not a release's file"
fresh_repository
touch "$dist/.hidden"
check "... and one holding a hidden file" refused_folder "$dist" "release: $dist holds .hidden, which is not a release's file"
fresh_repository
check "... and the clone itself" refused_folder "$repo" "release: $repo holds "
fresh_repository
check "... and a file in place of a folder" refused_folder "$repo/README.md" "release: $repo/README.md is not a folder"
# A new folder, an empty one, and one of an earlier release's files alone
# pass the folder's check: a later check refuses them, with nothing written.
# passes_the_folder DIR: refused for the version, not for DIR, which is as it was.
passes_the_folder() {
    local folder=$1 before
    before=$(ls -A "$folder" 2>/dev/null)
    sed -i "0,/^## $version /s//## 9.9.9 /" "$repo/CHANGELOG.md" && commit "another version on top" &&
        refused_folder "$folder" "release: CMakeLists.txt says $version, but CHANGELOG.md's top entry is 9.9.9" &&
        [ "$(ls -A "$folder" 2>/dev/null)" = "$before" ]
}
fresh_repository
check "a new folder passes the folder's check" passes_the_folder "$work/new"
fresh_repository
mkdir "$work/empty"
check "... and an empty one" passes_the_folder "$work/empty"
fresh_repository
touch "$dist/snarvel-1.4.0.tar.gz" "$dist/snarvel_1.4.0-1_amd64.deb" "$dist/snarvel-1.4.0-web.zip" \
    "$dist/snarvel-1.4.0-gp2x.zip"
check "... and one of an earlier release's files" passes_the_folder "$dist"
rm -rf "$work/empty"

# The files a copy of the source is made of (the test command releases such
# a copy) are those there are: a file deleted but not yet committed is not
# one of them, and every one named is there.
fresh_repository
rm "$repo/docs/web.png"
lists_what_is_there() {
    local listed
    listed=$(cd "$repo" && bash scripts/source-files.sh | tr '\0' '\n')
    ! grep -qx "docs/web.png" <<<"$listed" && [ -n "$listed" ] &&
        (cd "$repo" && while IFS= read -r f; do [ -e "$f" ] || { echo "   listed, not there: $f"; exit 1; }; done <<<"$listed")
}
check "a copy of a clone with a file deleted but not committed leaves it out" lists_what_is_there
checks_done
