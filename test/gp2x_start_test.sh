#!/usr/bin/env bash
# The handheld's runtime starts a program as a C library does: what the
# linker gathers to run before main runs first, .preinit_array before the
# constructors; main gets its arguments, and main and environ the
# environment, each entry in place; main's answer is the exit status.  A
# probe built on the runtime (test/gp2x_start_probe.c) says what it was
# handed, under qemu's ARMv4T core.
# Usage: gp2x_start_test.sh BUILD_DIR   (a build through cmake/gp2x.cmake)
set -u
cd "$(dirname "$0")/.."
. test/checks.sh
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

probe=$build/gp2x/start_probe
builds() { cmake "$build" >/dev/null && cmake --build "$build" --target start_probe >/dev/null; }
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
checks_done
