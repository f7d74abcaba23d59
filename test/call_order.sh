#!/usr/bin/env bash
# test/call_order.cpp on classic SDL 1.2 and on the game's own SDL 1.2,
# with SDL's headless driver, in each of its orders (its own list, and a
# screen asked for before SDL_Init): both must print the same, and neither
# crash.
# Usage: call_order.sh PROGRAM OWN_SDL_DIR
set -u
program=$1 own=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
for order in "" screen-first; do
    LD_LIBRARY_PATH= "$program" $order >"$work/classic" 2>&1 ||
        { echo "on classic SDL 1.2 it ended with status $?"; cat "$work/classic"; exit 1; }
    LD_LIBRARY_PATH=$own "$program" $order >"$work/own" 2>&1 ||
        { echo "on the game's own SDL it ended with status $?"; cat "$work/own"; exit 1; }
    if ! diff -u --label "classic SDL 1.2" --label "the game's own SDL 1.2" "$work/classic" "$work/own"; then
        exit 1
    fi
    echo "$(wc -l <"$work/own") calls answered alike${order:+ ($order)}"
done
