#!/bin/sh
# Installs, on Debian 12, whatever the game and its tests need and this
# machine lacks.  Runs apt-get as root, or through sudo.
set -e
packages="g++ cmake make pkg-config libsdl1.2-dev libsdl1.2-compat
  libgtest-dev xvfb libx11-dev libxtst-dev libfaketime python3"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "Installing:$missing"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
