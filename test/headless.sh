#!/usr/bin/env bash
# Runs the real game with SDL's headless video driver: it starts and plays,
# waits after a collision, hands over on quit, and reports start-up failures.
# Usage: headless.sh path/to/snarvel [RUNNER...]
# Its digits.bmp lies beside it.  A RUNNER, such as an emulator and its
# options, is put before the game on every start.
set -u
game=$(realpath "$1")
shift
runner=("$@")
sheet=$(dirname "$game")/digits.bmp
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'kill -9 $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$(realpath "$0")")/checks.sh"

# Each start writes to a file of its own, made empty before the game
# starts: a check never reads what an earlier game said, nor a file the
# game's own redirection has not yet emptied.
starts=0
start_game() {  # start_game DIR: runs the game in DIR; sets pid and err
    starts=$((starts + 1))
    err=$work/stderr.$starts
    : >"$err"
    (cd "$1" && exec "${runner[@]}" "$game" 2>>"$err") &
    pid=$!
}

# The most memory the game has held so far, in kB.
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0; }

# Waits up to $1 seconds for the game's first line on stderr.
says_something_within() {
    local deadline=$((SECONDS + $1))
    while [ ! -s "$err" ] && alive && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
    [ -s "$err" ]
}

stderr_is_empty() { [ ! -s "$err" ]; }
stderr_starts_with() { [ "$(head -c ${#1} "$err")" = "$1" ]; }
one_stderr_line() { [ "$(wc -l <"$err")" -eq 1 ]; }

mkdir "$work/with-sheet" "$work/empty"
cp "$sheet" "$work/with-sheet/"

start_game "$work/with-sheet"
sleep 1.5
check "the game is still playing after 1.5 s" alive
normal_peak=$(peak_kb)
check "a quit during play hands over and exits 0" quits_with_status_0
check "a normal start writes nothing to stderr" stderr_is_empty

SDL_VIDEODRIVER=no-such-driver start_game "$work/with-sheet"
check "with no usable video driver the game ends" ends_within 10
check "... with status 1" [ "${status:-}" = 1 ]
check "... saying that SDL could not start" stderr_starts_with "Unable to initialise SDL: "
check "... in one line" one_stderr_line

start_game "$work/empty"
sleep 1.5
check "without digits.bmp the game still plays" alive
check "... and says why on one line, naming the file" \
    stderr_starts_with "snarvel: $(cd "$work/empty" && pwd -P)/digits.bmp is not usable ("
check "... and hands over on quit" quits_with_status_0

# Sheets that SDL's own loaders would choke on: a header claiming a huge
# picture (sdl12-compat would allocate and clear all of it), a bare "BM",
# a header cut short (classic SDL reads uninitialised memory).  Refused at
# once, with a few megabytes at most beyond a normal start (the runtimes'
# own peaks vary by about 3 MB from start to start; SDL's loaders would
# take gigabytes).
seeds=$(dirname "$(realpath "$0")")/../fuzz/corpus
for seed in enormous-65535x65535x32 enormous-30000x30000x24 just-bm header-cut-at-30; do
    mkdir "$work/$seed"
    cp "$seeds/$seed.bmp" "$work/$seed/digits.bmp"
    started=$(date +%s%N)
    start_game "$work/$seed"
    check "the sheet $seed is refused within 10 s" says_something_within 10
    said=$(( ($(date +%s%N) - started) / 1000000 ))
    sleep 0.5
    peak=$(peak_kb)
    echo "   $seed: refused after $said ms; peak memory $peak kB, a normal start $normal_peak kB"
    check "... in one line, using the built-in digits" \
        grep -qx "snarvel: .*/$seed/digits.bmp is not usable (.*); using the built-in digits" "$err"
    check "... holding at most 16 MB more than a normal start" [ "$peak" -le $((normal_peak + 16384)) ]
    check "... and the game plays and hands over on quit" quits_with_status_0
done

# Alone, the head runs straight and meets its own trail within two laps
# (under 10 s at the game's pace).  In play a quit hands over at once, as
# checked above; in the game-over wait the first quit only skips the score
# screen.  So a game that a quit does not end has crashed and is waiting,
# and one that ends was still playing.
start_game "$work/with-sheet"
sleep 15
check "15 s alone, the game is still running" alive
kill -TERM "$pid"
sleep 2
check "a quit then leaves it waiting: it crashed and waits for confirmation" alive
check "a second quit hands over" quits_with_status_0

checks_done
