#!/usr/bin/env bash
# Checks the SD-card folder that gp2x/make-sd.sh made.
# Usage: sd_card_check.sh FOLDER ZIP
set -u
folder=$1 zip=$2
cd "$(dirname "$0")/.."
. test/checks.sh

is_arm_executable() {
    file -b "$folder/snarvel.gpe" | grep -q '^ELF 32-bit LSB .*executable, ARM'
}

icon_is_png_of_menu_size() {
    /usr/bin/python3 - "$folder/snarvel.png" <<'PY'
import sys
from PIL import Image
with Image.open(sys.argv[1]) as icon:
    icon.verify()
with Image.open(sys.argv[1]) as icon:
    sys.exit(0 if icon.format == "PNG" and icon.size == (20, 15) else 1)
PY
}

only_the_four_files() {
    [ "$(ls "$folder" | tr '\n' ' ')" = "digits.bmp snarvel.gpe snarvel.png snarvel.txt " ]
}

zip_holds_the_folder() {
    /usr/bin/python3 - "$zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    names = sorted(n for n in z.namelist() if not n.endswith("/"))
    sys.exit(0 if z.testzip() is None and names == [
        "snarvel/digits.bmp", "snarvel/snarvel.gpe", "snarvel/snarvel.png", "snarvel/snarvel.txt"] else 1)
PY
}

check "the folder holds the game, its icon, its sheet and the text, nothing else" only_the_four_files
check "snarvel.gpe is a 32-bit ARM executable" is_arm_executable
check "snarvel.png is a valid 20x15 PNG" icon_is_png_of_menu_size
check "digits.bmp is the shipped sheet, byte for byte" cmp -s "$folder/digits.bmp" data/digits.bmp
tells_the_player() {
    grep -q "^Controls" "$folder/snarvel.txt" && grep -q "^After a crash" "$folder/snarvel.txt" &&
        grep -q "GP2X menu" "$folder/snarvel.txt"
}

check "snarvel.txt gives the controls, what a crash does and the way back to the menu" tells_the_player
check "the zip holds the same folder" zip_holds_the_folder

checks_done
