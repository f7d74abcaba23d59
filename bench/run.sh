#!/usr/bin/env bash
# The benchmark command: builds the game, the bare SDL program and the
# measuring tools, then measures both side by side on classic SDL 1.2 and
# sdl12-compat, headless and under Xvfb, prints the table and writes it
# into docs/performance.md.  Takes about ten minutes.
# Usage: bash bench/run.sh [SECONDS_OF_PLAY_PER_RUN]
set -euo pipefail
cd "$(dirname "$0")/.."
sh scripts/deps.sh test
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSNARVEL_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null
exec /usr/bin/python3 bench/run.py build-bench "$@"
