#!/usr/bin/env bash
# Shows that the release check (gp2x/check-release.sh) catches what it is
# there for: it passes a static ARMv4T program of the old ABI, and fails
# one with the new ABI, a C library for a newer kernel than the GP2X's, an
# instruction newer than ARMv4T (even in code tagged ARMv4T), Thumb code, a
# dynamic link, an RPATH, a build machine's folder in it, or a shipped
# program that is not the one checked; a word of data that reads as a
# newer instruction passes.  Of every processor tag only ARMv4 and ARMv4T
# pass, and of every EABI version only the old ABI's.  The programs are
# small stand-ins (gp2x_stand_in.c) built with Debian's ARM compiler, with
# the handheld's flags (cmake/gp2x.cmake) unless told otherwise.  Also
# shows that the release zip comes out the same however old the files.
set -u
cd "$(dirname "$0")/.."
. test/checks.sh
cc=arm-linux-gnueabi-gcc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(sh scripts/version.sh)
read -r -a gp2x_flags <<<"$(sed -n 's/^set(GP2X_FLAGS "\(.*\)")$/\1/p' cmake/gp2x.cmake)"

# folder NAME [CFLAGS...]: a folder with the stand-in built with `flags`
# and linked with `link`, stripped, its unstripped program beside it.
folder() {
    local name=$1; shift
    local dir=$work/$name/snarvel
    mkdir -p "$dir"
    "$cc" "${flags[@]}" -O2 -c test/gp2x_stand_in.c -o "$work/$name/game.o" "$@" &&
        "$cc" "${flags[@]}" "${link[@]}" -o "$work/$name/snarvel.gpe" "$work/$name/game.o" &&
        arm-linux-gnueabi-strip --strip-all -o "$dir/snarvel.gpe" "$work/$name/snarvel.gpe" || return 1
    cp data/digits.bmp "$dir/"
    bash gp2x/snarvel-txt.sh >"$dir/snarvel.txt"
}
release_check() { bash gp2x/check-release.sh "$work/$1/snarvel" "$work/$1/snarvel.gpe" "$work" >"$work/$1.out" 2>&1; }
passes() { release_check "$1" || { cat "$work/$1.out"; return 1; }; }
# fails_on NAME LINE...: the check fails, and on these lines.
fails_on() {
    local name=$1 line; shift
    release_check "$name" && { cat "$work/$name.out"; return 1; }
    for line in "$@"; do
        grep -qxF "FAILED: $line" "$work/$name.out" || { echo "   not failed: $line"; cat "$work/$name.out"; return 1; }
    done
}
says() {  # says NAME LINE: the check of that folder has LINE
    release_check "$1"
    grep -qxF "$2" "$work/$1.out" || { cat "$work/$1.out"; return 1; }
}
abi="... for the old ARM ABI, as the GP2X's firmware runs (EABI version 0)"
kernel="... that runs on the GP2X's Linux 2.4"
architecture="... built for the GP2X's ARMv4T where it says what for"
instructions="... every instruction of which an ARMv4T has"
static="... linked statically: no library and no interpreter needed"

flags=("${gp2x_flags[@]}")
link=(-nostdlib -static -no-pie)
folder good -DFREESTANDING
check "a static ARMv4T program of the old ABI passes" passes good
folder old-kernel -DFREESTANDING -DKERNEL_MAJOR=2 -DKERNEL_MINOR=4 -DKERNEL_PATCH=1
check "... and one whose C library asks for Linux 2.4.1" passes old-kernel
folder literal -DFREESTANDING -DLITERAL
check "... and one with a word of data in its code that reads as ldrd" passes literal
folder new-kernel -DFREESTANDING -DKERNEL_MAJOR=3 -DKERNEL_MINOR=2 -DKERNEL_PATCH=0
check "a C library that asks for Linux 3.2.0 fails it" fails_on new-kernel "$kernel"
folder new-kernel-2-6 -DFREESTANDING -DKERNEL_MAJOR=2 -DKERNEL_MINOR=6 -DKERNEL_PATCH=16
check "... and one that asks for Linux 2.6.16" fails_on new-kernel-2-6 "$kernel"
folder hidden-clz -DFREESTANDING -DNEWER
check "an ARMv5 instruction in code tagged ARMv4T fails it" fails_on hidden-clz "$instructions"
folder v5 -DFREESTANDING -DNEWER -mcpu=arm926ej-s
check "... and in code tagged ARMv5TEJ" fails_on v5 "$architecture" "$instructions"
folder thumb -DFREESTANDING -DTHUMB
check "Thumb code fails it" fails_on thumb "$instructions"
for where in "/build/snarvel-$version/src/game.cpp" "/tmp/snarvel/src/game.cpp" "/home/someone/snarvel/src/game.cpp" \
             "$PWD/src/game.cpp"; do
    folder path -DFREESTANDING -DWHERE="\"$where\""
    check "a build machine's folder in it fails it: $where" fails_on path "... and no folder of a build machine in it"
    rm -rf "$work/path"
done
# A builder's home outside those folders is looked for by name.
folder path -DFREESTANDING -DWHERE='"/srv/builder/snarvel/src/game.cpp"'
HOME=/srv/builder check "... and one in the builder's \$HOME, wherever that is: /srv/builder" \
    fails_on path "... and no folder of a build machine in it"
rm -rf "$work/path"
folder other -DFREESTANDING
cp "$work/good/snarvel/snarvel.gpe" "$work/other/snarvel/snarvel.gpe"
folder other-unstripped -DFREESTANDING -DWHERE='"another"'
cp "$work/other-unstripped/snarvel.gpe" "$work/other/snarvel.gpe"
check "a shipped program that is not the unstripped one checked fails it" fails_on other \
    "... and is the program given as unstripped, stripped"

flags=(-mcpu=arm920t -marm)
folder eabi -DFREESTANDING
check "the new ARM ABI fails it" fails_on eabi "$abi"
link=()
folder dynamic
check "a dynamic link fails it" fails_on dynamic "$static"
flags=("${gp2x_flags[@]/-fno-pie/-fpie}")
link=(-nostdlib -static-pie)
folder pie -DFREESTANDING
check "a position-independent program fails it" fails_on pie \
    "snarvel.gpe is a 32-bit ARM executable, not position-independent"
flags=("${gp2x_flags[@]}")
link=(-nostdlib -static -no-pie)
folder interpreter -DFREESTANDING -DINTERPRETER
check "a program that asks for an interpreter and names no library fails it" fails_on interpreter "$static"
flags=(-mcpu=arm920t -marm)
link=(-Wl,-rpath,"$PWD/build-arm/sysroot/usr/lib/arm-linux-gnueabi")
folder rpath
check "an RPATH fails it" fails_on rpath "... with no RPATH or RUNPATH" "... and no folder of a build machine in it"

# Every processor a program may say it is for, and every EABI version its
# header may carry: ARMv4 and ARMv4T and the old ABI pass, nothing newer.
link=(-nostdlib -static -no-pie)
while read -r march tag verdict; do
    flags=("${gp2x_flags[@]/-mcpu=arm920t/-march=$march}")
    folder "arch-$march" -DFREESTANDING
    check "a program tagged $tag (-march=$march): $verdict" says "arch-$march" "$verdict: $architecture"
done <<EOF2
armv4    v4    ok
armv4t   v4T   ok
armv5t   v5T   FAILED
armv5te  v5TE  FAILED
armv5tej v5TEJ FAILED
armv6    v6    FAILED
armv6k   v6K   FAILED
armv6kz  v6KZ  FAILED
armv7-a  v7    FAILED
EOF2
flags=("${gp2x_flags[@]}")
# eabi_version N FILE...: the headers' flags carry EABI version N.
eabi_version() {
    /usr/bin/python3 - "$@" <<'PY'
import struct, sys
for path in sys.argv[2:]:
    with open(path, "r+b") as f:
        f.seek(36)
        flags = struct.unpack("<I", f.read(4))[0]
        f.seek(36)
        f.write(struct.pack("<I", flags & 0x00FFFFFF | int(sys.argv[1]) << 24))
PY
}
for eabi in 0 1 2 3 4 5 6; do
    verdict=FAILED
    [ "$eabi" -eq 0 ] && verdict=ok
    folder "eabi-$eabi" -DFREESTANDING &&
        eabi_version "$eabi" "$work/eabi-$eabi/snarvel/snarvel.gpe" "$work/eabi-$eabi/snarvel.gpe"
    check "a program of EABI version $eabi: $verdict" says "eabi-$eabi" "$verdict: $abi"
done

zip_is_the_same_from_build_to_build() {
    local dir=$work/good/snarvel
    /usr/bin/python3 tools/make-zip.py "$work/first.zip" "$dir" &&
        touch -d '2031-05-06 07:08:09' "$dir"/* &&
        /usr/bin/python3 tools/make-zip.py "$work/second.zip" "$dir" && cmp "$work/first.zip" "$work/second.zip"
}
check "the release zip is the same bytes whatever the files' times" zip_is_the_same_from_build_to_build
checks_done
