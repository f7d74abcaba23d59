#!/usr/bin/env bash
# Shows that the SD-card folder check catches what it is there for: it
# passes folders that are right, and fails one whose program has an RPATH,
# one with an ARMv5 instruction and one linked dynamically.  The programs
# are small stand-ins (gp2x_stand_in.c) built with Debian's ARM compiler;
# the rest of each folder is what gp2x/make-sd.sh puts beside the game.
# Also shows that the release zip comes out the same however old the files.
set -u
cd "$(dirname "$0")/.."
. test/checks.sh
cc=arm-linux-gnueabi-gcc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(sed -n 's/^project(snarvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# folder NAME KIND [CFLAGS...]: a folder with the stand-in built as asked.
folder() {
    local name=$1 kind=$2; shift 2
    local dir=$work/$name/snarvel
    [ "$kind" = release ] || dir=$work/$name/qemu-test/snarvel
    mkdir -p "$dir"
    "$cc" "${cpu[@]}" -marm -O2 -c test/gp2x_stand_in.c -o "$work/$name/game.o" "$@" &&
        "$cc" "${cpu[@]}" -marm "${link[@]}" -o "$dir/snarvel.gpe" "$work/$name/game.o" || return 1
    cp data/digits.bmp "$dir/"
    /usr/bin/python3 tools/make-icon.py "$dir/snarvel.png" 32
    {
        [ "$kind" = release ] || cat gp2x/qemu-test.txt
        sed -e "s/@VERSION@/$version/g" -e "s/@LINKING@//" gp2x/snarvel.txt.in
        cat LICENSE
    } >"$dir/snarvel.txt"
    [ "$kind" = release ] && /usr/bin/python3 gp2x/make-zip.py "$work/$name/snarvel-$version-gp2x.zip" "$dir"
    return 0
}
# passes NAME KIND: the check of that folder passes.
# fails_on NAME KIND LINE...: it fails, and on these lines.
run_check() { bash test/sd_card_check.sh "$2" "$(ls -d "$work/$1"/snarvel "$work/$1"/qemu-test/snarvel 2>/dev/null)" "$work/$1/game.o" >"$work/$1.out" 2>&1; }
passes() { run_check "$@" || { cat "$work/$1.out"; return 1; }; }
fails_on() {
    local name=$1 kind=$2 line; shift 2
    run_check "$name" "$kind" && { cat "$work/$name.out"; return 1; }
    for line in "$@"; do
        grep -qxF "FAILED: $line" "$work/$name.out" || { echo "   not failed: $line"; cat "$work/$name.out"; return 1; }
    done
}

cpu=(-mcpu=arm920t)
link=(-nostdlib -static)
folder good-release release -DFREESTANDING
check "a static ARMv4T release passes" passes good-release release
cpu=(-mcpu=arm926ej-s)
folder newer release -DFREESTANDING -DNEWER
cpu=(-mcpu=arm920t)
check "an ARMv5 instruction fails it" fails_on newer release \
    "the game's own objects are tagged ARMv4T" "... and hold no instruction newer than ARMv4T" \
    "... all of it tagged ARMv4T"
link=()
folder dynamic release
check "a dynamic link fails it" fails_on dynamic release \
    "snarvel.gpe is linked statically: no NEEDED library" "... and no interpreter" "... all of it tagged ARMv4T"
folder good-test qemu-test
check "a dynamic test build for qemu passes as one" passes good-test qemu-test
link=(-Wl,-rpath,"$PWD/build-arm/sysroot/usr/lib/arm-linux-gnueabi")
folder rpath qemu-test
check "an RPATH fails even a test build" fails_on rpath qemu-test \
    "... with no RPATH or RUNPATH" "... and no folder of the machine that built it among its strings"

zip_is_the_same_from_build_to_build() {
    local dir=$work/good-release/snarvel
    cp "$work/good-release/snarvel-$version-gp2x.zip" "$work/first.zip"
    touch -d '2031-05-06 07:08:09' "$dir"/*
    /usr/bin/python3 gp2x/make-zip.py "$work/second.zip" "$dir" && cmp "$work/first.zip" "$work/second.zip"
}
check "the release zip is the same bytes whatever the files' times" zip_is_the_same_from_build_to_build
checks_done
