#!/usr/bin/env bash
# Plays the real game under Xvfb and keeps screenshots of play and of the
# score screen as docs/play.png and docs/score.png, at twice their size.
# Run scripts/test.sh once first: it installs and builds what this needs.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build -j "$(nproc)" --target x_play_tests
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
SNARVEL_SCREENSHOTS=$shots build/test/x_play_tests \
    --gtest_filter='*ShowsTheFramesPlayedAsTheScore' >/dev/null
/usr/bin/python3 tools/ppm-to-png.py 2 "$shots"/*.ppm
mkdir -p docs
cp "$shots/play.png" "$shots/score.png" docs/
echo "docs/play.png docs/score.png"
