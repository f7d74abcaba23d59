#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it from the build
# folder, where its digit sheet lies, through the same start script that
# an installed game uses: it picks a display that shows a picture (X11,
# Wayland, a KMS/DRM console) unless SDL_VIDEODRIVER names one, keeps the
# picture sharp, and says so in one line when there is no display at all.
# It runs on the game's own SDL 1.2 over SDL 2, which scales the 320x240
# field sharply to the whole screen, unless SNARVEL_SDL=classic asks for
# the classic SDL 1.2 the handheld has.  Options go to the start script
# (--help, --version).
set -euo pipefail
cd "$(dirname "$0")/.."
sh scripts/deps.sh play
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target snarvel sdl12_desktop >/dev/null
exec build/snarvel-start "$@"
