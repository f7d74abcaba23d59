#!/usr/bin/env bash
# Builds the game for the GP2X and makes the folder to copy to its SD card,
# with a zip of it:
#
#   build-gp2x/snarvel/        snarvel.gpe  snarvel.png  digits.bmp  snarvel.txt
#   build-gp2x/snarvel-gp2x.zip
#
# Usage: gp2x/make-sd.sh [CMAKE_ARGS...]
# With no arguments the handheld's own Open2x toolchain is used from its
# usual home (see cmake/gp2x.cmake).  Arguments go to CMake, for example
#   -DGP2X_TOOLCHAIN_PREFIX=/path/bin/arm-open2x-linux- -DGP2X_SYSROOT=/path -DGP2X_STATIC=ON
# SNARVEL_GP2X_BUILD names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${SNARVEL_GP2X_BUILD:-build-gp2x}
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/gp2x.cmake" \
    -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build" -j "$(nproc)" --target snarvel

folder=$build/snarvel
rm -rf "$folder" "$build/snarvel-gp2x.zip"
mkdir -p "$folder"
cp "$build/snarvel.gpe" "$folder/"
strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$build/CMakeCache.txt")
if [ -n "$strip" ] && [ -x "$strip" ]; then
    "$strip" "$folder/snarvel.gpe"
fi
cp data/digits.bmp gp2x/snarvel.txt "$folder/"
/usr/bin/python3 gp2x/make-icon.py "$folder/snarvel.png"
(cd "$build" && /usr/bin/python3 -m zipfile -c snarvel-gp2x.zip snarvel/)
echo "$folder"
echo "$build/snarvel-gp2x.zip"
