#!/usr/bin/env bash
# Makes the README's pictures from real runs: the game under Xvfb (play and
# the score screen, docs/play.png and docs/score.png, at twice their size),
# and its page in headless Chromium, on a desktop and on a phone
# (docs/web.png, docs/web-phone.png).
# Run scripts/test.sh once first: it installs and builds what this needs.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build -j "$(nproc)" --target x_play_tests
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
SNARVEL_SCREENSHOTS=$shots build/test/x_play_tests \
    --gtest_filter='*ShowsTheFramesPlayedAsTheScore' >/dev/null
/usr/bin/python3 tools/ppm-to-png.py 2 "$shots"/*.ppm
bash web/build.sh build-web >/dev/null
SNARVEL_SCREENSHOTS=$shots /usr/bin/python3 web/test_page.py build-web chromium >/dev/null
mkdir -p docs
cp "$shots/play.png" "$shots/score.png" docs/
/usr/bin/python3 - "$shots" docs <<'PY'
import sys
from PIL import Image
shots, docs = sys.argv[1:]
# The page at the size a player sees it: the desktop's window as it is, the
# phone at its CSS pixels, a third of its screen's.  Smaller, the field's
# one-pixel edge fades into the black.
for name, out, width in (("web-chromium-keys", "web", 1024), ("web-chromium-touch-on-a-phone", "web-phone", 390)):
    with Image.open("%s/%s.png" % (shots, name)) as im:
        im = im.convert("RGB")
        im.resize((width, round(im.height * width / im.width)), Image.LANCZOS).save(
            "%s/%s.png" % (docs, out), optimize=True)
PY
echo "docs/play.png docs/score.png docs/web.png docs/web-phone.png"
