#!/usr/bin/env bash
# The CI guard on the work per frame: counts, under callgrind, the
# instructions of 3,000 play frames of the game and fails when they pass the
# ceiling in bench/frame-ceiling.txt.  No clock is involved: the count is
# the same on any machine with the same compiler and SDL.
# Usage: bench/guard.sh [--measure]   (--measure only prints the count)
set -euo pipefail
cd "$(dirname "$0")/.."
frames=3000
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSNARVEL_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" --target frame_count >/dev/null
out=$(mktemp)
trap 'rm -f "$out"' EXIT
(cd build-bench/bench && LD_LIBRARY_PATH= SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    valgrind --tool=callgrind --toggle-collect=measure_play --callgrind-out-file="$out" \
    ./frame_count play $frames >/dev/null 2>&1)
count=$(awk '/^(summary|totals):/ { print $2; exit }' "$out")
ceiling=$(grep -v '^#' bench/frame-ceiling.txt | head -n 1)
echo "$frames play frames: $count instructions ($((count / frames)) a frame); ceiling $ceiling"
if [ "${1:-}" = --measure ]; then
    exit 0
fi
if [ -z "$count" ] || [ "$count" -gt "$ceiling" ]; then
    echo "FAILED: the play frame does more work than bench/frame-ceiling.txt allows"
    exit 1
fi
