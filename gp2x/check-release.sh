#!/usr/bin/env bash
# Checks an SD-card folder for what a stock GP2X needs of it, before it is
# released: gp2x/make-sd.sh runs this and makes no zip when it fails.
#
# Usage: gp2x/check-release.sh FOLDER UNSTRIPPED [BUILD_FOLDER...]
#   FOLDER        the snarvel/ folder: snarvel.gpe and the rest
#   UNSTRIPPED    snarvel.gpe as linked, before it was stripped: its
#                 instructions are told from its data only while it has
#                 its symbols
#   BUILD_FOLDER  folders of this machine (the sources', the build's) that
#                 must not be named in the game; the sources' and $HOME are
#                 looked for anyway
# GP2X_TOOLCHAIN_PREFIX names the binutils (default arm-linux-gnueabi-).
#
# A stock GP2X runs a 2.4 Linux kernel and the old ARM ABI on an ARM920T
# (ARMv4T).  What this can vouch for without the device: the file's ABI,
# the oldest kernel it asks for, that every instruction in it is one an
# ARMv4T has, that it needs no library, and that no folder of the build
# machine is left in it.  What it cannot: how the game looks and plays
# there (the test command plays it under qemu's ARMv4T core).
#
# Every check prints ok or FAILED; the last line counts them; the status is
# 1 when any failed.
set -u
if [ $# -lt 2 ]; then
    echo "usage: gp2x/check-release.sh FOLDER UNSTRIPPED [BUILD_FOLDER...]" >&2
    exit 2
fi
folder=$(realpath "$1")
unstripped=$(realpath "$2")
shift 2
cd "$(dirname "$0")/.."
prefix=${GP2X_TOOLCHAIN_PREFIX:-arm-linux-gnueabi-}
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
# A C library's ABI note names the oldest kernel it runs on; none is
# named where there is no note.
kernel_2_4_or_older() {
    local abi major minor
    abi=$(readelf -n "$game" 2>/dev/null | sed -n 's/.*OS: Linux, ABI: \([0-9.]*\).*/\1/p' | head -n 1)
    [ -z "$abi" ] && return 0
    major=${abi%%.*} minor=${abi#*.} minor=${minor%%.*}
    [ "$major" -lt 2 ] || { [ "$major" -eq 2 ] && [ "$minor" -le 4 ]; } ||
        { echo "   it asks for Linux $abi"; return 1; }
}
no_run_path() { ! readelf -d "$game" 2>/dev/null | grep -qE '\((RPATH|RUNPATH)\)'; }
is_static() { ! readelf -d "$game" 2>/dev/null | grep -q '(NEEDED)' && ! readelf -l "$game" | grep -q INTERP; }
tagged_v4t_or_nothing() {
    local tag
    tag=$(readelf -A "$game" 2>/dev/null | sed -n 's/^ *Tag_CPU_arch: //p')
    case $tag in
    "" | v4 | v4T) return 0 ;;
    *) echo "   tagged $tag"; return 1 ;;
    esac
}
# The shipped program is the unstripped one, stripped.
is_the_unstripped_one_stripped() {
    local stripped
    stripped=$(mktemp)
    "${prefix}strip" --strip-all -o "$stripped" "$unstripped" && cmp -s "$stripped" "$game"
    local same=$?
    rm -f "$stripped"
    return $same
}
# ARMv5 and later instructions: BLX, CLZ, the v5TE doubleword loads, PLD and
# DSP arithmetic, v6 and v7 media, exclusive and barrier instructions, the
# second set of coprocessor instructions, and Thumb-2's; and any Thumb code
# at all, which the game never switches to.  Literal pools, which the
# symbols mark as data, are not read as instructions.
NEWER='^(blx|clz|ldrd|strd|pld|pli|bkpt|q(d?add|d?sub)|smla[bt]|smlal[bt]|smlaw|smul[bt]|smulw|mcrr|mrrc|(mcr|mrc|cdp|ldc|stc)2|ldrex|strex|clrex|rev|rev16|revsh|rbit|[su]xt|sel|[su]sat|cps|srs|rfe|setend|pkh|[su]add|[su]sub|[su]h|[su]q|uqadd|usad|smmul|smmla|smuad|smusd|smlad|smlsd|umaal|movw|movt|ubfx|sbfx|bfi|bfc|mls|sdiv|udiv|dmb|dsb|isb|it|cbn?z|tb[bh]|v[a-z]+)(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?(\.w|\.n)?$'
only_v4t_instructions() {
    local found
    readelf -s "$unstripped" | grep -q ' \$a$' || { echo "   $unstripped has no symbols to tell code from data"; return 1; }
    found=$(
        "${prefix}objdump" -d --no-show-raw-insn "$unstripped" |
            awk -F'\t' '/^ *[0-9a-f]+:\t/ { print $2 }' | awk '{ print $1 }' |
            grep -E "$NEWER" | sort | uniq -c | head -n 5
        readelf -s "$unstripped" | grep -q ' \$t$' && echo "Thumb code"
    )
    [ -z "$found" ] || { echo "   found:" $found; return 1; }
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
check "... that runs on the GP2X's Linux 2.4" kernel_2_4_or_older
check "... built for the GP2X's ARMv4T where it says what for" tagged_v4t_or_nothing
check "... linked statically: no library and no interpreter needed" is_static
check "... with no RPATH or RUNPATH" no_run_path
check "... and no folder of a build machine in it" no_build_machine_folder
check "... and is the program given as unstripped, stripped" is_the_unstripped_one_stripped
check "... every instruction of which an ARMv4T has" only_v4t_instructions
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
