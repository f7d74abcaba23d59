#!/usr/bin/env bash
# Checks what scripts/release.sh put in DIST as its users will find it: every
# file, of this version, with its sum in SHA256SUMS; a source tarball of one
# top folder, without .git, that unpacked alone builds the game; a page's
# zip with the licences of what it holds; and the GP2X's folder zipped.
# (The package, the page's zip and the GP2X's are played by their own checks.)
# Usage: release_check.sh DIST
set -u
dist=$(realpath "$1")
cd "$(dirname "$0")/.."
. test/checks.sh
version=$(sh scripts/version.sh)
arch=$(dpkg --print-architecture)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tarball=$dist/snarvel-$version.tar.gz

check "the tarball, the package, the page's zip, the GP2X's zip and the sums are there" bash -c "
    cd '$dist' && [ -f snarvel-$version.tar.gz ] && [ -f snarvel_${version}-1_$arch.deb ] &&
    [ -f snarvel-$version-web.zip ] && [ -f snarvel-$version-gp2x.zip ] && [ -f SHA256SUMS ]"
sums_hold() {
    (cd "$dist" && sha256sum --quiet -c SHA256SUMS) &&
        [ "$(cut -d' ' -f3 "$dist/SHA256SUMS" | sort | tr '\n' ' ')" = "$(cd "$dist" && ls | grep -v SHA256SUMS | sort | tr '\n' ' ')" ]
}
check "SHA256SUMS holds the sum of every one, and they match" sums_hold
gp2x_zip_holds_the_sd_card_folder() {
    [ "$(/usr/bin/python3 -m zipfile -l "$dist/snarvel-$version-gp2x.zip" | awk 'NR > 1 { print $1 }' | tr '\n' ' ')" = \
        "snarvel/ snarvel/digits.bmp snarvel/snarvel.gpe snarvel/snarvel.png snarvel/snarvel.txt " ]
}
check "the GP2X's zip holds the SD-card folder: the game, its sheet, its icon and its text" gp2x_zip_holds_the_sd_card_folder
# What the docs say the page's script and the GP2X's program weigh, "about
# N KB", holds for the release within a tenth: a figure that drifts fails.
sizes_in_the_docs_hold() {
    /usr/bin/python3 - "$dist" "$version" <<'PY'
import gzip, re, sys, zipfile
dist, version = sys.argv[1:]
with zipfile.ZipFile("%s/snarvel-%s-web.zip" % (dist, version)) as z:
    js = z.read("snarvel-%s-web/snarvel.js" % version)
with zipfile.ZipFile("%s/snarvel-%s-gp2x.zip" % (dist, version)) as z:
    gpe = z.read("snarvel/snarvel.gpe")
row = re.search(r"\| `snarvel.js` .*\| about (\d+) KB \| about (\d+) KB \|", open("docs/web.md").read())
program = re.search(r"about (\d+) KB, every byte built here", open("docs/handheld.md").read())
said = [("docs/web.md: snarvel.js", row and row.group(1), len(js)),
        ("docs/web.md: snarvel.js gzipped", row and row.group(2), len(gzip.compress(js, 9))),
        ("docs/handheld.md: snarvel.gpe", program and program.group(1), len(gpe))]
wrong = [(where, kb, size) for where, kb, size in said if kb is None or abs(int(kb) * 1000 - size) > size / 10]
for where, kb, size in wrong:
    print("   %s says about %s KB; the release's is %d bytes" % (where, kb, size))
sys.exit(1 if wrong else 0)
PY
}
check "the sizes the docs give the page's script and the GP2X's program are the release's, within a tenth" \
    sizes_in_the_docs_hold
check "the tarball holds one top folder, snarvel-$version, and no .git" bash -c "
    [ \"\$(tar -tzf '$tarball' | cut -d/ -f1 | sort -u)\" = snarvel-$version ] &&
    ! tar -tzf '$tarball' | grep -q '/\.git/'"
# Root's by number alone: no name of the machine that made it.
owned_by_number_alone() {
    /usr/bin/python3 - "$tarball" <<'PY'
import sys, tarfile
with tarfile.open(sys.argv[1]) as t:
    wrong = [m.name for m in t.getmembers() if (m.uid, m.gid, m.uname, m.gname) != (0, 0, "", "")]
print("\n".join("   owned otherwise: " + n for n in wrong[:3]))
sys.exit(1 if wrong else 0)
PY
}
check "... its files root's by number, with no owner's name" owned_by_number_alone
builds_alone() {
    tar -xzf "$tarball" -C "$work" &&
        cmake -S "$work/snarvel-$version" -B "$work/build" >"$work/build.log" 2>&1 &&
        cmake --build "$work/build" -j "$(nproc)" >>"$work/build.log" 2>&1 &&
        [ -x "$work/build/snarvel" ] && [ -f "$work/build/sdl2/libSDL-1.2.so.0" ] ||
        { tail -n 30 "$work/build.log"; return 1; }
}
check "... and unpacked alone, it builds the game as the README says" builds_alone
# The builds and a release made in an unpacked tarball are no part of its source.
leaves_out_builds_without_git() {
    local top=$work/snarvel-$version
    mkdir -p "$top/dist" "$top/build-gp2x" &&
        touch "$top/dist/SHA256SUMS" "$top/build-gp2x/snarvel.gpe" &&
        ! (cd "$top" && bash scripts/source-files.sh | tr '\0' '\n') | grep -E '^(build|dist)(/|-)'
}
check "... where its source's files are all but its builds and releases" leaves_out_builds_without_git
web_zip_carries_the_licences() {
    local zip=$dist/snarvel-$version-web.zip top=snarvel-$version-web
    /usr/bin/python3 -m zipfile -e "$zip" "$work/web" &&
        cmp -s "$work/web/$top/LICENSE.txt" LICENSE &&
        grep -q "^Emscripten [0-9]" "$work/web/$top/LICENSE-emscripten.txt" &&
        grep -q "MIT license" "$work/web/$top/LICENSE-emscripten.txt" &&
        grep -q "University of Illinois/NCSA Open Source License" "$work/web/$top/LICENSE-emscripten.txt" &&
        grep -q "Snarvel $version &middot;" "$work/web/$top/index.html"
}
check "the page's zip carries the game's licence and its runtime's, and the page names its version" \
    web_zip_carries_the_licences
checks_done
