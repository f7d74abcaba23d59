#!/usr/bin/env bash
# The handheld's runtime as a program finds it, shown by a probe built on
# it (test/gp2x_runtime_probe.c) under qemu's ARMv4T core:
# - it starts a program as a C library does: what the linker gathers to
#   run before main runs first, .preinit_array before the constructors;
#   main gets its arguments, and main and environ the environment, each
#   entry in place; main's answer is the exit status;
# - a file opens after twenty have been opened and closed: fclose gives
#   its slot back;
# - a handled signal does not cut short a read (signal's SA_RESTART) or
#   SDL_Delay (which sleeps again for what is left).
# Usage: gp2x_runtime_test.sh BUILD_DIR   (a build through cmake/gp2x.cmake)
set -u
cd "$(dirname "$0")/.."
. test/checks.sh
build=$1
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT

probe=$build/gp2x/runtime_probe
builds() { cmake "$build" >/dev/null && cmake --build "$build" --target runtime_probe >/dev/null; }
check "the probe builds on the runtime" builds

env -i FIRST=one SECOND=two qemu-arm -cpu ti925t "$probe" an-argument "and another" 2>"$work/said"
status=$?
cat >"$work/want" <<WANT
ran pi
arg $probe
arg an-argument
arg and another
envp is environ
env FIRST=one
env SECOND=two
WANT
# qemu hands the environment on in an order of its own, and may add to it:
# the arguments are looked at in their order, the probe's two variables
# as a set.
handed() { grep -v '^env ' "$work/said"; grep '^env \(FIRST\|SECOND\)=' "$work/said" | sort; }
check ".preinit_array, then the constructors, run before main; the arguments and the environment in place" \
    diff "$work/want" <(handed)
check "main's answer is the exit status" test "$status" -eq 3

check "a file opens after twenty have been opened and closed" \
    bash -c "qemu-arm -cpu ti925t '$probe' files 2>&1 | grep -qx 'opened and closed 20'"

# said_within SECONDS LINE: the probe has said LINE, within SECONDS.
said_within() {
    local deadline=$((SECONDS + $1))
    while [ "$SECONDS" -lt "$deadline" ]; do
        grep -qx "$2" "$work/signals" && return 0
        sleep 0.05
    done
    return 1
}
signalled() {
    mkfifo "$work/stdin"
    qemu-arm -cpu ti925t "$probe" signals <"$work/stdin" 2>"$work/signals" &
    local pid=$!
    exec 5>"$work/stdin"
    # The signal comes once the probe has said it is in the read or the
    # wait; should it come a little before, the probe only looks sound.
    said_within 30 reading || return 1
    sleep 0.2
    kill -USR1 "$pid"
    sleep 0.1
    printf hello >&5
    said_within 30 waiting || return 1
    sleep 0.2
    kill -USR1 "$pid"
    wait "$pid"
    exec 5>&-
    printf 'reading\nread 5 hello\nwaiting\nwaited at least 800 ms\nhandled 2\n' | diff - "$work/signals"
}
check "a handled signal cuts short neither a read nor SDL_Delay" signalled
checks_done
