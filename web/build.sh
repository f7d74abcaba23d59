#!/usr/bin/env bash
# Builds Snarvel for a browser, from the game's own sources and the web
# layer beside this script, with Debian's Emscripten, into a folder that any
# static web server can serve as it stands.
#
# Usage: web/build.sh [OUT]      (default build-web)
#        web/build.sh OUT SOURCE...
#
#   OUT/index.html, page.css, page.js   the page, and icon.png
#   OUT/snarvel.js                      the game, its WebAssembly (and the shipped
#                                       digits.bmp) inside, so that the page plays
#                                       opened from disk too
#   OUT/LICENSE.txt                     the game's licence
#   OUT/LICENSE-emscripten.txt          that of Emscripten's runtime, in snarvel.js
#
# The game runs as on a desktop: its blocking play loop and SDL_Delay waits
# as they are, through Emscripten's Asyncify; main ends in the hand-over,
# whose exit the page takes as the end of the game.  The page loads the game
# and starts its main when the player first presses something.
#
# Given SOURCEs, builds that program in the game's place, on the same page
# and over the same SDL layer: the benchmark measures its bare SDL program
# in a browser so.  SNARVEL_WEB_SHEET=FILE puts another digit sheet in the
# page's files in place of the shipped one (the page's test does).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-web}")
shift || true
generated=$(mktemp -d)
trap 'rm -rf "$generated"' EXIT
mkdir -p "$out"
# Emscripten's tools run on Node.js and need Debian's acorn, which another
# Node.js than Debian's does not find by itself.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
sdl=$(em-config EMSCRIPTEN_ROOT)/system/include/SDL
# sources GROUP...: the files cmake/sources.txt lists in those groups.
sources() {
    local group
    for group in "$@"; do
        sed -n "s/^$group: *//p" cmake/sources.txt
    done
}
# The game's keys, for the game and for the page, from their one table:
# its rows are "code button name".
keys=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' web/keys.txt)
echo "$keys" | awk '$2 != "-" { print "    { " $1 ", " $2 " }," }' >"$generated/keys_browser.inc"
page_keys=$(echo "$keys" | awk '{ printf "%s%s: %s", (NR > 1 ? ", " : "{ "), $3, $1 } END { print " }" }')
if [ $# -eq 0 ]; then
    cmake -DINPUT=data/digits.bmp -DOUTPUT="$generated/digits_bmp.inc" -P cmake/embed.cmake
    set -- $(sources game pad-gamepad) \
        web/keys_browser.cpp web/gamepad_browser.cpp web/stage_browser.cpp --embed-file "${SNARVEL_WEB_SHEET:-data/digits.bmp}@/digits.bmp"
fi
# The page's files (the digit sheet) are put in place by the runtime's
# preRun, which must be let in with the rest of what the page gives it.
emcc -std=c++98 -O2 -Wall -Wextra -Isrc -Ilayer -I"$sdl" -I"$generated" -include web/sdl_web.h \
    "$@" web/sdl_web.cpp $(sources layer) \
    --pre-js web/layer.js \
    -sASYNCIFY -sEXIT_RUNTIME=1 -sINVOKE_RUN=0 -sEXPORTED_RUNTIME_METHODS=callMain \
    -sMODULARIZE=1 -sEXPORT_NAME=createSnarvel -sENVIRONMENT=web -sSINGLE_FILE=1 \
    -sINCOMING_MODULE_JS_API=canvas,onExit,onAbort,onStage,print,printErr,locateFile,preRun \
    -o "$out/snarvel.js"
# The page names its version; the game's licence, and that of what
# Emscripten compiled in with it, lie beside it.
sed "s/@VERSION@/$(sh scripts/version.sh)/g" web/index.html >"$out/index.html"
sed "s/@KEYS@/$page_keys/" web/page.js >"$out/page.js"
cp web/page.css "$out/"
cp LICENSE "$out/LICENSE.txt"
{
    echo "Emscripten $(cat "$(em-config EMSCRIPTEN_ROOT)/emscripten-version.txt")"
    echo
    cat web/LICENSE-emscripten.txt
} >"$out/LICENSE-emscripten.txt"
/usr/bin/python3 tools/make-icon.py "$out/icon.png" 64
echo "$out"
