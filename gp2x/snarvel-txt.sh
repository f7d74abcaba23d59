#!/usr/bin/env bash
# Prints the SD-card folder's snarvel.txt: what a player and a
# redistributor of the folder read, where the source is, and the licence.
# snarvel.gpe holds nothing but the game's own code, under its own licence.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sh scripts/version.sh)
sed "s/@VERSION@/$version/g" gp2x/snarvel.txt.in
cat LICENSE
