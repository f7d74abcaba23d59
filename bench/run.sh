#!/usr/bin/env bash
# The benchmark command: builds the game, the bare SDL program and the
# measuring tools, then measures both side by side on classic SDL 1.2 and
# sdl12-compat, headless and under Xvfb, and their pages in Chromium, prints
# the tables and writes them into docs/performance.md.  Takes about forty
# minutes, half of them in Chromium.
# Usage: bash bench/run.sh [SECONDS_OF_PLAY_PER_RUN] [--only PART,...]
set -euo pipefail
cd "$(dirname "$0")/.."
sh scripts/deps.sh test
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSNARVEL_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null
bash web/build.sh build-bench/web-game >/dev/null
bash web/build.sh build-bench/web-bare bench/bare.cpp bench/bare_frame.cpp >/dev/null
exec /usr/bin/python3 bench/run.py build-bench "$@"
