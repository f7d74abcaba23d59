#!/usr/bin/env bash
# Checks an SD-card folder that gp2x/make-sd.sh made.
#
# Usage: sd_card_check.sh KIND FOLDER OBJECT...
#   KIND    release           what a stock GP2X runs (gp2x/check-release.sh), zipped
#           qemu-test         a test build for qemu-arm, never to be taken for one
#           static-qemu-test  the same, linked statically
#   OBJECT  the game's own object files, whose instructions are scanned
# GP2X_TOOLCHAIN_PREFIX names the objdump that reads them (default
# arm-linux-gnueabi-).  Every check prints ok or FAILED; the last line
# counts them, and the status is 1 when any failed.
set -u
kind=$1 folder=$(realpath "$2")
shift 2
objects=("$@")
objdump=${GP2X_TOOLCHAIN_PREFIX:-arm-linux-gnueabi-}objdump
cd "$(dirname "$0")/.."
. test/checks.sh
game=$folder/snarvel.gpe
version=$(sh scripts/version.sh)

only_the_five_files() {
    [ "$(ls "$folder" | tr '\n' ' ')" = "LGPL-2.1.txt digits.bmp snarvel.gpe snarvel.png snarvel.txt " ]
}
is_arm_executable() { file -b "$game" | grep -q '^ELF 32-bit LSB .*executable, ARM'; }
no_run_path() { ! readelf -d "$game" 2>/dev/null | grep -qE '\((RPATH|RUNPATH)\)'; }
# Folders of this machine: the sources (and the build folders and sysroots
# in them) and the home folder.
no_build_machine_folder() {
    local found
    found=$(strings -a "$game" | grep -F -e "$PWD" -e "$HOME/" | head -n 3)
    [ -z "$found" ] || { echo "   found: $found"; return 1; }
}
is_static() { ! readelf -d "$game" 2>/dev/null | grep -q '(NEEDED)'; }
has_no_interpreter() { ! readelf -l "$game" | grep -q 'INTERP'; }
arch_tag() { readelf -A "$1" | sed -n 's/^ *Tag_CPU_arch: //p'; }
is_v4t() {
    local tag
    tag=$(arch_tag "$1")
    [ "$tag" = v4T ] || { echo "   $(basename "$1") is tagged ${tag:-nothing}"; return 1; }
}
objects_are_v4t() {
    local o ok=0
    [ ${#objects[@]} -gt 0 ] || return 1
    for o in "${objects[@]}"; do is_v4t "$o" || ok=1; done
    return $ok
}
# ARMv5 and later instructions: BLX, CLZ, the v5TE doubleword loads, PLD and
# DSP arithmetic, v6 and v7 media, exclusive and barrier instructions, the
# second set of coprocessor instructions, and Thumb-2's.
NEWER='^(blx|clz|ldrd|strd|pld|pli|bkpt|q(d?add|d?sub)|smla[bt]|smlal[bt]|smlaw|smul[bt]|smulw|mcrr|mrrc|(mcr|mrc|cdp|ldc|stc)2|ldrex|strex|clrex|rev|rev16|revsh|rbit|[su]xt|sel|[su]sat|cps|srs|rfe|setend|pkh|[su]add|[su]sub|[su]h|[su]q|uqadd|usad|smmul|smmla|smuad|smusd|smlad|smlsd|umaal|movw|movt|ubfx|sbfx|bfi|bfc|mls|sdiv|udiv|dmb|dsb|isb|it|cbn?z|tb[bh]|v[a-z]+)'
objects_hold_only_v4t_instructions() {
    local found
    found=$("$objdump" -d --no-show-raw-insn "${objects[@]}" |
            awk -F'\t' '/^ *[0-9a-f]+:\t/ { print $2 }' | awk '{ print $1 }' |
            grep -E "$NEWER(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?(\.w|\.n)?$" | sort -u | head -n 5)
    [ -z "$found" ] || { echo "   found:" $found; return 1; }
}
icon_is_the_32_pixel_icon() {
    /usr/bin/python3 tools/make-icon.py "$folder/.icon.png" 32 && cmp -s "$folder/.icon.png" "$folder/snarvel.png"
    local same=$?
    rm -f "$folder/.icon.png"
    [ $same -eq 0 ] && /usr/bin/python3 - "$folder/snarvel.png" <<'PY'
import sys
from PIL import Image
with Image.open(sys.argv[1]) as icon:
    sys.exit(0 if icon.format == "PNG" and icon.size == (32, 32) else 1)
PY
}
tells_the_player() {
    local text=$folder/snarvel.txt
    grep -q "^SNARVEL $version$" "$text" && grep -q "^Controls" "$text" && grep -q "^After a crash" "$text" &&
        grep -q "GP2X menu" "$text" && grep -q "source release, snarvel-$version," "$text" &&
        grep -q "zlib licence" "$text" && grep -qF "$(sed -n 3p LICENSE)" "$text"
}
# Which libraries snarvel.gpe holds, under which licence, and where their
# sources and the game's are.
names_its_libraries() {
    # Its sentences, whatever their line breaks.
    local text
    text=$(tr -s ' \n' '  ' <"$folder/snarvel.txt")
    grep -q "GNU Lesser General Public License, version 2.1" <<<"$text" && grep -q "LGPL-2.1.txt" <<<"$text" ||
        return 1
    if is_static; then
        local sdl libc
        sdl=$(grep -o 'SDL [0-9][0-9.]*[0-9]' <<<"$text" | head -n 1)
        libc=$(grep -o 'GNU C Library [0-9][0-9.]*[0-9]' <<<"$text" | head -n 1)
        [ -n "$sdl" ] && [ -n "$libc" ] && grep -q "https://www.libsdl.org/release/SDL-${sdl#SDL }.tar.gz" <<<"$text" &&
            grep -q "https://ftp.gnu.org/gnu/glibc/glibc-${libc##* }.tar.gz" <<<"$text" &&
            grep -q "snarvel-$version.tar.gz, released beside this zip" <<<"$text" ||
            { echo "   named: ${sdl:-no SDL}, ${libc:-no C library}"; return 1; }
    else
        grep -q "holds no library: it uses the GP2X's own SDL and C library" <<<"$text"
    fi
}
says_it_is_a_test_build() {
    head -n 1 "$folder/snarvel.txt" | grep -q "^TEST BUILD, FOR QEMU ONLY" &&
        grep -q "will not start on a stock GP2X" "$folder/snarvel.txt"
}
zip_holds_the_folder_with_fixed_times() {
    /usr/bin/python3 - "$1" "$folder" <<'PY'
import os, sys, zipfile
zip_path, folder = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(zip_path) as z:
    infos = z.infolist()
    names = [i.filename for i in infos]
    files = sorted(os.listdir(folder))
    same = all(z.read("snarvel/" + f) == open(os.path.join(folder, f), "rb").read() for f in files)
    sys.exit(0 if z.testzip() is None and same
             and names == ["snarvel/"] + ["snarvel/" + f for f in files]
             and len({i.date_time for i in infos}) == 1 else 1)
PY
}
no_zip_beside() { ! ls "$(dirname "$folder")"/*.zip "$(dirname "$(dirname "$folder")")"/*.zip >/dev/null 2>&1; }

check "the folder holds the game, its icon, its sheet, the text and the LGPL's, nothing else" only_the_five_files
check "snarvel.gpe is a 32-bit ARM executable" is_arm_executable
check "... with no RPATH or RUNPATH" no_run_path
check "... and no folder of the machine that built it among its strings" no_build_machine_folder
check "the game's own objects are tagged ARMv4T" objects_are_v4t
check "... and hold no instruction newer than ARMv4T" objects_hold_only_v4t_instructions
check "snarvel.png is the 32x32 menu icon tools/make-icon.py draws" icon_is_the_32_pixel_icon
check "digits.bmp is the shipped sheet, byte for byte" cmp -s "$folder/digits.bmp" data/digits.bmp
check "snarvel.txt gives the version, the controls, the way back to the menu, the source and the licence" tells_the_player
check "... and the libraries in snarvel.gpe, their licence and where their sources are" names_its_libraries
check "LGPL-2.1.txt is the LGPL's text, version 2.1" cmp -s "$folder/LGPL-2.1.txt" gp2x/LGPL-2.1.txt
case $kind in
static-qemu-test)
    check "snarvel.gpe is linked statically: no NEEDED library" is_static
    check "... and no interpreter" has_no_interpreter
    ;;
esac
# What the release check says, line for line, and whether it passed.
release_check() {
    bash gp2x/check-release.sh "$folder" >"$folder/../release-check.out" 2>&1
    local status=$?
    grep -vE '^[0-9]+ passed' "$folder/../release-check.out"
    rm -f "$folder/../release-check.out"
    return $status
}
case $kind in
release)
    check "gp2x/check-release.sh passes it" release_check
    zip=$(dirname "$folder")/snarvel-$version-gp2x.zip
    check "snarvel-$version-gp2x.zip holds the folder, in order, with fixed times" \
        zip_holds_the_folder_with_fixed_times "$zip"
    ;;
qemu-test | static-qemu-test)
    check "the folder lies in a folder called qemu-test" [ "$(basename "$(dirname "$folder")")" = qemu-test ]
    check "snarvel.txt says first that it is a test build that will not start on a GP2X" says_it_is_a_test_build
    check "no zip is made of it" no_zip_beside
    ;;
*)
    echo "sd_card_check: KIND is release, qemu-test or static-qemu-test"
    exit 2
    ;;
esac
checks_done
