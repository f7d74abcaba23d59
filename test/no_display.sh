#!/usr/bin/env bash
# The game on its own SDL 1.2 with no display at all (no X11, no Wayland,
# no console display, no driver named): it says so on one line and ends
# with status 1 at once, rather than play unseen and wait at its end for a
# press that cannot come.  Named in SDL_VIDEODRIVER, the headless driver
# still plays it unseen.
# Usage: no_display.sh GAME OWN_SDL_DIR
set -u
game=$(realpath "$1") own=$(realpath "$2")
cd "$(dirname "$0")/.."
. test/checks.sh
work=$(mktemp -d)
trap 'kill -9 $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"

# No display: the variables that name one unset, an empty runtime folder,
# and (as root, where the machine has any) no console display devices.
hide_devices=()
if [ -d /dev/dri ] && [ "$(id -u)" -eq 0 ]; then
    hide_devices=(unshare --mount sh -c 'mount -t tmpfs none /dev/dri && exec "$@"' hide)
fi
# An empty SDL_VIDEODRIVER names no driver either ($driver: unset or "").
start_without_display() {
    local name=(-u SDL_VIDEODRIVER)
    [ "${driver-unset}" = unset ] || name=(SDL_VIDEODRIVER=)
    (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY "${name[@]}" XDG_RUNTIME_DIR="$work/runtime" \
        LD_LIBRARY_PATH="$own" SDL_AUDIODRIVER=dummy "${hide_devices[@]}" "$game" 2>"$work/stderr") &
    pid=$!
}
fastest=""
says_it_and_ends() {
    local try started ms
    for try in 1 2 3; do
        started=$(date +%s%N)
        start_without_display
        ends_within 10 || { echo "   still running after 10 s"; return 1; }
        ms=$(( ($(date +%s%N) - started) / 1000000 ))
        [ -z "$fastest" ] || [ "$ms" -lt "$fastest" ] && fastest=$ms
        [ "$status" -eq 1 ] && [ "$(wc -l <"$work/stderr")" -eq 1 ] &&
            grep -qx "Unable to initialise SDL: no display to show the game on: .*" "$work/stderr" ||
            { echo "   status $status; it said:"; cat "$work/stderr"; return 1; }
    done
    echo "   it said: $(cat "$work/stderr")"
}
check "with no display, the game says so in one line and ends with status 1" says_it_and_ends
# A busy machine may slow one start; the quickest of three tells.
check "... within a second (the quickest of three starts: ${fastest:-?} ms)" \
    bash -c "[ -n '$fastest' ] && [ '$fastest' -lt 1000 ]"
driver="" check "... and so does it with SDL_VIDEODRIVER set empty, which names no driver" says_it_and_ends

(cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    LD_LIBRARY_PATH="$own" "$game" 2>"$work/stderr") &
pid=$!
sleep 1
check "named in SDL_VIDEODRIVER, the headless driver still plays it" alive
check "... and a quit hands over" quits_with_status_0
checks_done
