#!/usr/bin/env bash
# The Debian package as a player's machine takes it: installed, its desktop
# entry, metainfo and manual page validated, the installed game started as
# its desktop entry does from an unrelated folder, removed again, and its
# autopkgtest run as Debian's CI would.  It installs and removes packages:
# test/package_check.sh runs it in a throwaway copy of the machine.
# Usage: package_installed.sh DEB SOURCE_DIR   (as root)
set -u
cd "$(dirname "$0")/.."
deb=$1
source_dir=$2
. test/checks.sh
work=$(mktemp -d)
trap 'kill -9 $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

# Another package manager may hold dpkg's lock for a moment: wait for it.
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"; }
installed() { dpkg-query -W -f='${Status}' snarvel 2>/dev/null | grep -q "ok installed"; }
# apt's words are kept, and their end shown when it fails: a check that
# fails says why.
apt_said() {
    "$@" >"$work/apt.log" 2>&1 && return 0
    echo "   apt-get failed; the end of what it said:"
    tail -n 20 "$work/apt.log" | sed 's/^/   /'
    return 1
}
installs() { apt_said apt_get install "$deb" && installed; }
removed() { apt_said apt_get remove snarvel && ! installed; }
check "the package installs" installs

desktop=/usr/share/applications/org.snarvel.snarvel.desktop
check "the desktop entry is valid" desktop-file-validate "$desktop"
check "... in Game and ArcadeGame" grep -qx "Categories=Game;ArcadeGame;" "$desktop"
check "... naming the class of the game's window" grep -qx "StartupWMClass=snarvel" "$desktop"
check "the AppStream metainfo is valid" appstreamcli validate --no-net /usr/share/metainfo/org.snarvel.snarvel.metainfo.xml
check "the manual page has no warnings" mandoc -T lint -W warning /usr/share/man/man6/snarvel.6.gz
# What the installed README's links, and the manual page's SEE ALSO, name
# is installed beside it (compressed, as Debian keeps documents).
docs_installed() {
    local doc=/usr/share/doc/snarvel named missing=0
    named=$( { zcat -f "$doc/README.md.gz" "$doc/README.md" 2>/dev/null | grep -oE '\]\(docs/[^)]*\)' | tr -d '()]'
               zcat -f /usr/share/man/man6/snarvel.6.gz | grep -oE '^docs/[a-z-]+\.md$|docs/[a-z-]+\.md'; } | sort -u)
    [ -n "$named" ] || return 1
    for f in $named; do
        [ -e "$doc/$f" ] || [ -e "$doc/$f.gz" ] || { echo "   not installed: $f"; missing=1; }
    done
    return $missing
}
check "what the README's links and the manual page name is installed beside the README" docs_installed

# The desktop entry's command, from an unrelated folder, with the headless driver.
command=$(sed -n 's/^Exec=//p' "$desktop")
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec $command 2>"$work/stderr") &
pid=$!
sleep 1.5
check "the installed game, started as its desktop entry does ($command), plays" alive
check "... on its own SDL 1.2 over SDL 2" \
    bash -c "grep -q /usr/lib/games/snarvel/sdl2/libSDL-1.2.so.0 /proc/$pid/maps && grep -q libSDL2-2.0.so /proc/$pid/maps"
check "... with its shipped digit sheet, saying nothing" [ ! -s "$work/stderr" ]
check "... and hands over on SIGTERM with status 0" quits_with_status_0

# A machine with a GP2X menu: the installed game hands over to it, and the
# menu starts in the player's own environment, without the game's private
# SDL on its library path or what the start script chose for SDL.
mkdir -p /usr/gp2x
cat >/usr/gp2x/gp2xmenu <<'MENU'
#!/bin/sh
{ pwd; env; } >/tmp/gp2xmenu-saw
MENU
chmod +x /usr/gp2x/gp2xmenu
menu_saw() { grep -qx "$1" /tmp/gp2xmenu-saw; }
handed_over() {
    local deadline=$((SECONDS + 10))
    kill -TERM "$pid"
    while [ ! -s /tmp/gp2xmenu-saw ] && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
    [ -s /tmp/gp2xmenu-saw ] && menu_saw /usr/gp2x
}
rm -f /tmp/gp2xmenu-saw
(cd "$work/elsewhere" && LD_LIBRARY_PATH=/opt/players-own/lib SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    exec /usr/games/snarvel 2>"$work/stderr") &
pid=$!
sleep 1.5
check "with a GP2X menu on the machine, the installed game hands over to it, in /usr/gp2x" handed_over
check "... which gets the player's library path, without the game's own SDL" \
    menu_saw "LD_LIBRARY_PATH=/opt/players-own/lib"
check "... and the video driver the player named" menu_saw "SDL_VIDEODRIVER=dummy"
# On an X display the start script names the driver itself.
Xvfb -displayfd 3 -screen 0 320x240x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
for wait in $(seq 100); do grep -q . "$work/display" && break; sleep 0.1; done
rm -f /tmp/gp2xmenu-saw
(cd "$work/elsewhere" && exec env -u LD_LIBRARY_PATH -u SDL_VIDEODRIVER DISPLAY=":$(cat "$work/display")" \
    SDL_AUDIODRIVER=dummy /usr/games/snarvel 2>"$work/stderr") &
pid=$!
sleep 2
check "on an X display, where the start script chose the driver, the game hands over to the menu" handed_over
check "... which gets no driver named, no library path and nothing else of the start script's" \
    bash -c "[ -s /tmp/gp2xmenu-saw ] && ! grep -qE '^(SDL_VIDEODRIVER|LD_LIBRARY_PATH|SNARVEL_START_SET)=' /tmp/gp2xmenu-saw"
kill -TERM "$xvfb"
rm -rf /usr/gp2x /tmp/gp2xmenu-saw

check "the package is removed again" removed

# Its own test, as Debian's CI would run it, on this machine.  autopkgtest
# runs dpkg itself, which does not wait for another package manager's lock
# as apt does: it is waited for here, for as long as apt would wait, and the
# test run again when another took the lock meanwhile.
lock_free() {
    /usr/bin/python3 -c 'import fcntl, sys
for name in ("/var/lib/dpkg/lock-frontend", "/var/lib/dpkg/lock"):
    with open(name, "a") as f:
        try:
            fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            sys.exit(1)'
}
autopkgtest_passes() {
    local deadline=$((SECONDS + 600)) log=$work/autopkgtest.log
    while :; do
        while ! lock_free && [ $SECONDS -lt $deadline ]; do sleep 0.5; done
        autopkgtest "$deb" "$source_dir" -- null >"$log" 2>&1 && break
        grep -q "lock was locked by another process" "$log" && [ $SECONDS -lt $deadline ] && continue
        tail -n 30 "$log"
        return 1
    done
    grep -q "^sigterm-hands-over *PASS" "$log"
}
# Another package manager holding dpkg's lock for a few seconds, as an
# update running in the background does.
hold_the_lock() {
    /usr/bin/python3 -c 'import fcntl, time
f = open("/var/lib/dpkg/lock-frontend", "a")
fcntl.lockf(f, fcntl.LOCK_EX)
g = open("/var/lib/dpkg/lock", "a")
fcntl.lockf(g, fcntl.LOCK_EX)
time.sleep(4)' &
    sleep 0.5
}
hold_the_lock
check "its autopkgtest passes (autopkgtest ... -- null), waiting for another's lock on dpkg" autopkgtest_passes
installed && removed

checks_done
