#!/usr/bin/env bash
# Shows that the SD-card folder checks catch what they are there for: they
# pass folders that are right, and fail one whose program has an RPATH, an
# ARMv5 instruction, a dynamic link, the new ARM ABI, a C library for a
# newer kernel than the GP2X's, a build machine's folder in it, or a text
# that calls it a test build; that the release check passes only ARMv4 and
# ARMv4T of every processor tag, and only the old ABI of every EABI
# version.  The programs are small stand-ins
# (gp2x_stand_in.c) built with Debian's ARM compiler, whose programs are for
# the new ABI: a release's stand-in is marked for the old one, as the
# handheld's toolchain would mark it.  The rest of each folder is what
# gp2x/make-sd.sh puts beside the game.  Also shows that the release zip
# comes out the same however old the files.
set -u
cd "$(dirname "$0")/.."
. test/checks.sh
cc=arm-linux-gnueabi-gcc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(sh scripts/version.sh)

# The ELF header's flags with the EABI version (their top byte) cleared: the
# old ABI, as the handheld's toolchain marks its programs.
old_abi() {
    /usr/bin/python3 - "$1" <<'PY'
import struct, sys
with open(sys.argv[1], "r+b") as f:
    f.seek(36)
    flags = struct.unpack("<I", f.read(4))[0]
    f.seek(36)
    f.write(struct.pack("<I", flags & 0x00FFFFFF))
PY
}

# folder NAME KIND [CFLAGS...]: a folder with the stand-in built as asked;
# a release's is marked for the old ABI unless abi=new.
folder() {
    local name=$1 kind=$2; shift 2
    local dir=$work/$name/snarvel
    [ "$kind" = release ] || dir=$work/$name/qemu-test/snarvel
    mkdir -p "$dir"
    "$cc" "${cpu[@]}" -marm -O2 -c test/gp2x_stand_in.c -o "$work/$name/game.o" "$@" &&
        "$cc" "${cpu[@]}" -marm "${link[@]}" -o "$dir/snarvel.gpe" "$work/$name/game.o" || return 1
    [ "$kind" != release ] || [ "${abi:-old}" = new ] || old_abi "$dir/snarvel.gpe"
    cp data/digits.bmp gp2x/LGPL-2.1.txt "$dir/"
    /usr/bin/python3 tools/make-icon.py "$dir/snarvel.png" 32
    local says=release linking=dynamic
    [ "$kind" = release ] && [ "${text:-}" != test ] || says=test
    [[ " ${link[*]} " != *" -static "* ]] || linking=static
    bash gp2x/snarvel-txt.sh "$says" "$linking" 1.2.15 2.36 >"$dir/snarvel.txt"
    [ "$kind" = release ] && /usr/bin/python3 tools/make-zip.py "$work/$name/snarvel-$version-gp2x.zip" "$dir"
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
check "a static ARMv4T release for the old ABI passes" passes good-release release
folder old-kernel release -DFREESTANDING -DKERNEL_MAJOR=2 -DKERNEL_MINOR=4 -DKERNEL_PATCH=1
check "... and one whose C library asks for Linux 2.4.1" passes old-kernel release
abi=new folder eabi release -DFREESTANDING
check "the new ARM ABI fails it" fails_on eabi release \
    "... for the old ARM ABI, as the GP2X's firmware runs (EABI version 0)"
folder new-kernel release -DFREESTANDING -DKERNEL_MAJOR=3 -DKERNEL_MINOR=2 -DKERNEL_PATCH=0
check "a C library that asks for Linux 3.2.0 fails it" fails_on new-kernel release \
    "... whose C library runs on the GP2X's Linux 2.4"
folder new-kernel-2-6 release -DFREESTANDING -DKERNEL_MAJOR=2 -DKERNEL_MINOR=6 -DKERNEL_PATCH=16
check "... and one that asks for Linux 2.6.16" fails_on new-kernel-2-6 release \
    "... whose C library runs on the GP2X's Linux 2.4"
text=test folder says-test release -DFREESTANDING
check "a snarvel.txt that calls it a test build fails it" fails_on says-test release \
    "snarvel.txt does not call it a test build"
for where in "/build/snarvel-$version/src/game.cpp" "/tmp/snarvel/src/game.cpp" "/home/someone/snarvel/src/game.cpp" \
             "$PWD/src/game.cpp"; do
    folder path release -DFREESTANDING -DWHERE="\"$where\""
    check "a build machine's folder in it fails it: $where" fails_on path release \
        "... and no folder of a build machine in it"
    rm -rf "$work/path"
done
cpu=(-mcpu=arm926ej-s)
folder newer release -DFREESTANDING -DNEWER
cpu=(-mcpu=arm920t)
check "an ARMv5 instruction fails it" fails_on newer release \
    "the game's own objects are tagged ARMv4T" "... and hold no instruction newer than ARMv4T" \
    "... built for the GP2X's ARMv4T where it says what for"
link=()
folder dynamic release
check "a dynamic link fails it" fails_on dynamic release \
    "... linked statically: no library and no interpreter needed"
folder good-test qemu-test
check "a dynamic test build for qemu passes as one" passes good-test qemu-test
link=(-Wl,-rpath,"$PWD/build-arm/sysroot/usr/lib/arm-linux-gnueabi")
folder rpath qemu-test
check "an RPATH fails even a test build" fails_on rpath qemu-test \
    "... with no RPATH or RUNPATH" "... and no folder of the machine that built it among its strings"

# The release check alone, on every processor a program may say it is
# for, and every EABI version its header may carry: ARMv4 and ARMv4T and
# the old ABI pass, nothing newer does.
release_check_says() {  # release_check_says NAME LINE: the check of that folder has LINE
    bash gp2x/check-release.sh "$work/$1/snarvel" >"$work/$1.out" 2>&1
    grep -qxF "$2" "$work/$1.out" || { cat "$work/$1.out"; return 1; }
}
architecture="... built for the GP2X's ARMv4T where it says what for"
link=(-nostdlib -static)
while read -r march tag verdict; do
    cpu=(-march="$march")
    folder "arch-$march" release -DFREESTANDING
    check "a program tagged $tag (-march=$march): $verdict" release_check_says "arch-$march" "$verdict: $architecture"
done <<EOF
armv4    v4    ok
armv4t   v4T   ok
armv5t   v5T   FAILED
armv5te  v5TE  FAILED
armv5tej v5TEJ FAILED
armv6    v6    FAILED
armv6k   v6K   FAILED
armv6kz  v6KZ  FAILED
armv7-a  v7    FAILED
EOF
cpu=(-mcpu=arm920t)
# eabi_version N FOLDER: the header's flags carry EABI version N.
eabi_version() {
    /usr/bin/python3 - "$1" "$2/snarvel.gpe" <<'PY'
import struct, sys
with open(sys.argv[2], "r+b") as f:
    f.seek(36)
    flags = struct.unpack("<I", f.read(4))[0]
    f.seek(36)
    f.write(struct.pack("<I", flags & 0x00FFFFFF | int(sys.argv[1]) << 24))
PY
}
abi_line="... for the old ARM ABI, as the GP2X's firmware runs (EABI version 0)"
for eabi in 0 1 2 3 4 5 6; do
    verdict=FAILED
    [ "$eabi" -eq 0 ] && verdict=ok
    folder "eabi-$eabi" release -DFREESTANDING && eabi_version "$eabi" "$work/eabi-$eabi/snarvel"
    check "a program of EABI version $eabi: $verdict" release_check_says "eabi-$eabi" "$verdict: $abi_line"
done

zip_is_the_same_from_build_to_build() {
    local dir=$work/good-release/snarvel
    cp "$work/good-release/snarvel-$version-gp2x.zip" "$work/first.zip"
    touch -d '2031-05-06 07:08:09' "$dir"/*
    /usr/bin/python3 tools/make-zip.py "$work/second.zip" "$dir" && cmp "$work/first.zip" "$work/second.zip"
}
check "the release zip is the same bytes whatever the files' times" zip_is_the_same_from_build_to_build
checks_done
