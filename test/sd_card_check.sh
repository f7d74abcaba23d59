#!/usr/bin/env bash
# Checks an SD-card folder that gp2x/make-sd.sh made, and its zip beside it.
#
# Usage: sd_card_check.sh FOLDER
#   FOLDER  the snarvel/ folder; the build folder that holds it holds the
#           unstripped snarvel.gpe and the zip
# Every check prints ok or FAILED; the last line counts them, and the
# status is 1 when any failed.
set -u
folder=$(realpath "$1")
build=$(dirname "$folder")
cd "$(dirname "$0")/.."
. test/checks.sh
version=$(sh scripts/version.sh)

only_the_four_files() {
    [ "$(ls "$folder" | tr '\n' ' ')" = "digits.bmp snarvel.gpe snarvel.png snarvel.txt " ]
}
icon_is_the_32_pixel_icon() {
    /usr/bin/python3 tools/make-icon.py "$folder/.icon.png" 32 && cmp -s "$folder/.icon.png" "$folder/snarvel.png"
    local same=$?
    rm -f "$folder/.icon.png"
    [ $same -eq 0 ] && /usr/bin/python3 - "$folder/snarvel.png" <<'PY'
import sys
from PIL import Image
with Image.open(sys.argv[1]) as icon:
    sys.exit(0 if icon.format == "PNG" and icon.size == (32, 32) else 1)
PY
}
tells_the_player() {
    local text=$folder/snarvel.txt
    grep -q "^SNARVEL $version$" "$text" && grep -q "^Controls" "$text" && grep -q "^After a crash" "$text" &&
        grep -q "GP2X menu" "$text" && grep -q "source release, snarvel-$version.tar.gz," "$text" &&
        grep -q "zlib licence" "$text" && grep -qF "$(sed -n 3p LICENSE)" "$text"
}
# snarvel.gpe is the game's own code alone: its own licence is all it needs.
holds_no_library_of_anyone_else() {
    local text
    text=$(tr -s ' \n' '  ' <"$folder/snarvel.txt")
    grep -q "snarvel.gpe holds no library of anyone else's" <<<"$text" && ! grep -qi "LGPL\|Lesser General" <<<"$text"
}
# What the release check says, line for line, and whether it passed.
release_check() {
    local out
    out=$(bash gp2x/check-release.sh "$folder" "$build/snarvel.gpe" "$build" 2>&1)
    local status=$?
    grep -vE '^[0-9]+ passed' <<<"$out"
    return $status
}
zip_holds_the_folder_with_fixed_times() {
    /usr/bin/python3 - "$1" "$folder" <<'PY'
import os, sys, zipfile
zip_path, folder = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(zip_path) as z:
    infos = z.infolist()
    names = [i.filename for i in infos]
    files = sorted(os.listdir(folder))
    same = all(z.read("snarvel/" + f) == open(os.path.join(folder, f), "rb").read() for f in files)
    sys.exit(0 if z.testzip() is None and same
             and names == ["snarvel/"] + ["snarvel/" + f for f in files]
             and len({i.date_time for i in infos}) == 1 else 1)
PY
}

check "the folder holds the game, its icon, its sheet and its text, nothing else" only_the_four_files
check "gp2x/check-release.sh passes it" release_check
check "snarvel.png is the 32x32 menu icon tools/make-icon.py draws" icon_is_the_32_pixel_icon
check "digits.bmp is the shipped sheet, byte for byte" cmp -s "$folder/digits.bmp" data/digits.bmp
check "snarvel.txt gives the version, the controls, the way back to the menu, the source and the licence" tells_the_player
check "... and says that snarvel.gpe holds nobody else's library" holds_no_library_of_anyone_else
check "snarvel-$version-gp2x.zip holds the folder, in order, with fixed times" \
    zip_holds_the_folder_with_fixed_times "$build/snarvel-$version-gp2x.zip"
checks_done
