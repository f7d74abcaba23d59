#!/usr/bin/env bash
# Checks an SD-card folder for what a stock GP2X needs of it, before it is
# released: gp2x/make-sd.sh runs this and makes no zip when it fails.
#
# Usage: gp2x/check-release.sh [--dynamic] FOLDER [BUILD_FOLDER...]
#   FOLDER        the snarvel/ folder: snarvel.gpe, snarvel.txt and the rest
#   BUILD_FOLDER  folders of this machine (the sources', the build's) that
#                 must not be named in the game; the sources' and $HOME are
#                 looked for anyway
#   --dynamic     the game uses the handheld's own libraries (-DGP2X_STATIC=OFF)
#
# A stock GP2X runs a 2.4 Linux kernel and the old ARM ABI on an ARM920T
# (ARMv4T).  What this can vouch for without the device: the file's ABI,
# the oldest kernel its C library asks for, the processor its parts were
# built for where they say so, how it is linked, and that no folder of the
# build machine is left in it.  What it cannot: that the handheld's own
# libraries, with -DGP2X_STATIC=OFF, are the ones it was linked against;
# that code from an old toolchain that tags nothing holds no newer
# instruction (the test command scans the game's own objects for those);
# and how the game looks and plays there.
#
# Every check prints ok or FAILED; the last line counts them; the status is
# 1 when any failed.
set -u
static=yes
if [ "${1:-}" = --dynamic ]; then
    static=no
    shift
fi
if [ $# -lt 1 ]; then
    echo "usage: gp2x/check-release.sh [--dynamic] FOLDER [BUILD_FOLDER...]" >&2
    exit 2
fi
folder=$(realpath "$1")
shift
cd "$(dirname "$0")/.."
machine=("$PWD" "$@")
[ -n "${HOME:-}" ] && [ "$HOME" != / ] && machine+=("$HOME/")
game=$folder/snarvel.gpe
passed=0
failed=0

check() {
    local name=$1; shift
    if "$@"; then passed=$((passed + 1)); echo "ok: $name"
    else failed=$((failed + 1)); echo "FAILED: $name"; fi
}

header() { readelf -h "$game" 2>/dev/null; }
is_arm_executable() {
    header | grep -q 'Class: *ELF32' && header | grep -q 'Machine: *ARM' &&
        header | grep -q 'Type: *EXEC'
}
# The ELF header's flags: their top byte is the EABI version, 0 for the old ABI.
old_abi() {
    local flags
    flags=$(header | sed -n 's/^ *Flags: *\(0x[0-9a-fA-F]*\).*/\1/p')
    [ -n "$flags" ] && [ $((flags >> 24)) -eq 0 ] || { echo "   flags $flags: EABI version $((flags >> 24))"; return 1; }
}
# The C library's ABI note names the oldest kernel it runs on; none is
# named where there is no note.
kernel_2_4_or_older() {
    local abi major minor
    abi=$(readelf -n "$game" 2>/dev/null | sed -n 's/.*OS: Linux, ABI: \([0-9.]*\).*/\1/p' | head -n 1)
    [ -z "$abi" ] && return 0
    major=${abi%%.*} minor=${abi#*.} minor=${minor%%.*}
    [ "$major" -lt 2 ] || { [ "$major" -eq 2 ] && [ "$minor" -le 4 ]; } ||
        { echo "   its C library asks for Linux $abi"; return 1; }
}
no_run_path() { ! readelf -d "$game" 2>/dev/null | grep -qE '\((RPATH|RUNPATH)\)'; }
is_static() { ! readelf -d "$game" 2>/dev/null | grep -q '(NEEDED)' && ! readelf -l "$game" | grep -q INTERP; }
is_dynamic() { readelf -l "$game" | grep -q INTERP; }
# Where it says what it was built for (old toolchains say nothing).
tagged_v4t_or_nothing() {
    local tag
    tag=$(readelf -A "$game" 2>/dev/null | sed -n 's/^ *Tag_CPU_arch: //p')
    case $tag in
    "" | v4 | v4T) return 0 ;;
    *) echo "   tagged $tag"; return 1 ;;
    esac
}
not_a_test_build() {
    [ -f "$folder/snarvel.txt" ] && ! grep -qiE 'test build|for qemu only' "$folder/snarvel.txt"
}
# Absolute folders of a build machine: the usual build roots, and this one's.
no_build_machine_folder() {
    local strings found
    strings=$(strings -a "$game")
    found=$(grep -E '(^|[^[:alnum:]_.-])/(build|tmp|home)/' <<<"$strings" | head -n 3)
    for dir in "${machine[@]}"; do
        found+=$(grep -F -- "$dir" <<<"$strings" | head -n 3)
    done
    [ -z "$found" ] || { echo "   found: $found"; return 1; }
}

check "snarvel.gpe is a 32-bit ARM executable, not position-independent" is_arm_executable
check "... for the old ARM ABI, as the GP2X's firmware runs (EABI version 0)" old_abi
check "... whose C library runs on the GP2X's Linux 2.4" kernel_2_4_or_older
check "... built for the GP2X's ARMv4T where it says what for" tagged_v4t_or_nothing
if [ $static = yes ]; then
    check "... linked statically: no library and no interpreter needed" is_static
else
    check "... linked against the GP2X's own libraries" is_dynamic
fi
check "... with no RPATH or RUNPATH" no_run_path
check "... and no folder of a build machine in it" no_build_machine_folder
check "snarvel.txt does not call it a test build" not_a_test_build
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
