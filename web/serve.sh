#!/usr/bin/env bash
# Installs what is missing, builds the browser's Snarvel into build-web/ and
# serves it on this machine only, at the address it prints.
# Usage: web/serve.sh [PORT]      (default 8000)
set -euo pipefail
cd "$(dirname "$0")/.."
sh scripts/deps.sh web
bash web/build.sh build-web >/dev/null
port=${1:-8000}
echo "Snarvel is at http://127.0.0.1:$port/ (Ctrl-C stops it)"
exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web
