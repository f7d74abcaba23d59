#!/usr/bin/env bash
# Checks the start script that the play command and an installed game use:
# it answers --help and --version and refuses other arguments, naming a
# wrong one, starts the game on its own SDL 1.2 over SDL 2 (on the system's
# SDL 1.2 when SNARVEL_SDL=classic asks), keeps a driver the user named,
# picks one that shows a picture, starts the game beside its digit sheet,
# and with no display at all says so in one line at once instead of
# starting a game nobody can see.  Run it once per runtime (SNARVEL_SDL
# chooses).
# Usage: start_script.sh path/to/snarvel-start
set -u
start=$(realpath "$1")
data=$(sed -n "s/^data='\(.*\)'\$/\1/p" "$start")
work=$(mktemp -d)
trap 'kill -9 $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/no-devices" "$work/runtime" "$work/elsewhere"
. "$(dirname "$(realpath "$0")")/checks.sh"

version=$(sed -n "s/^version='\(.*\)'\$/\1/p" "$start")
own_sdl=$(sed -n "s/^own_sdl='\(.*\)'\$/\1/p" "$start")
sdl2=no
if [ "${SNARVEL_SDL:-}" != classic ]; then
    sdl2=yes
fi
echo "   the runtime expected: $([ $sdl2 = yes ] && echo "the game's own SDL 1.2 over SDL 2" || echo classic SDL 1.2)"

# ---- Its own options; the game gets none.
run_start() { "$start" "$@" >"$work/stdout" 2>"$work/stderr"; answered=$?; }
said() { [ "$(cat "$work/$1")" = "$2" ]; }
starts_with_usage() { head -n 1 "$work/$1" | grep -qx 'Usage: snarvel \[--help | --version\]'; }
refused_quietly() { [ ! -s "$work/stdout" ] && starts_with_usage stderr; }
run_start --version
check "--version says the version, and nothing more" said stdout "snarvel $version"
check "... with status 0" [ $answered -eq 0 ]
run_start --help
check "--help gives the usage and the controls" bash -c "grep -q '^  arrow keys' '$work/stdout'"
check "... on standard output, with status 0" bash -c "[ $answered -eq 0 ] && [ ! -s '$work/stderr' ]"
check "... starting with the usage line" starts_with_usage stdout
run_start -h
check "-h gives the same, with status 0" bash -c "[ $answered -eq 0 ] && grep -q '^  arrow keys' '$work/stdout'"
# A wrong option is named, in a line of its own before the usage.
for args in "-x" "--fullscreen" "something" "--help --version"; do
    # shellcheck disable=SC2086
    run_start $args
    check "'$args' is refused with status 2" [ $answered -eq 2 ]
    check "... and the usage on standard error, nothing on standard output" bash -c \
        "[ ! -s '$work/stdout' ] && sed -n 2p '$work/stderr' | grep -qx 'Usage: snarvel \\[--help | --version\\]'"
    case $args in
    *" "*) why="snarvel: takes one option at most, not 2" ;;
    *) why="snarvel: unknown option '$args'" ;;
    esac
    check "... after one line saying why: $why" bash -c "[ \"\$(head -n 1 '$work/stderr')\" = \"$why\" ]"
done

# Runs the start script from an unrelated folder with no display of any
# kind, plus the given settings; sets pid.  as_player names a user to run
# it as (none: this script's).
# Each start has output files of its own, made before it runs: a check never
# reads what an earlier start said.
starts=0
as_player=()
start_with() {
    starts=$((starts + 1))
    out=$work/stdout.$starts err=$work/stderr.$starts
    : >"$out"
    : >"$err"
    (cd "$work/elsewhere" && exec "${as_player[@]}" env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_DATA_HOME -u LD_LIBRARY_PATH \
        HOME="$work/elsewhere" XDG_RUNTIME_DIR="$work/runtime" SNARVEL_DEVICES="$work/no-devices" SDL_AUDIODRIVER=dummy \
        "$@" "$start" >>"$out" 2>>"$err") &
    pid=$!
}
says_no_display() {
    [ "$(wc -l <"$err")" -eq 1 ] && grep -q "^snarvel: no display to play on (" "$err" &&
        [ ! -s "$out" ]
}
environ_has() { tr '\0' '\n' <"/proc/$pid/environ" | grep -qx "$1"; }
plays_beside_its_sheet() { [ "$(readlink "/proc/$pid/cwd")" = "$data" ]; }

for display in "" ":97"; do
    start_with DISPLAY="$display"
    check "with no display (DISPLAY='$display') it ends within 5 s" ends_within 5
    check "... with status 1" [ "${status:-}" = 1 ]
    check "... saying so in one line, and nothing else" says_no_display
done

# A Wayland socket nobody serves: sdl12-compat is given Wayland and fails
# to start on it; classic SDL, which has no Wayland, is not started.
/usr/bin/python3 -c "import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])" \
    "$work/runtime/wayland-0"
start_with
check "with only a Wayland socket it ends within 5 s" ends_within 5
if [ $sdl2 = yes ]; then
    check "... SDL 2 tried Wayland and the game said it could not start" \
        grep -q "^Unable to initialise SDL: " "$err"
else
    check "... classic SDL, which has no Wayland, was not started" says_no_display
fi
rm "$work/runtime/wayland-0"

loaded_own() { grep -q "$own_sdl/libSDL-1.2.so.0" "/proc/$pid/maps" && grep -q "libSDL2-2.0.so" "/proc/$pid/maps"; }
start_with SDL_VIDEODRIVER=dummy
sleep 1
if [ $sdl2 = yes ]; then
    check "the game runs on its own SDL 1.2 over SDL 2" loaded_own
else
    check "the game runs on the system's SDL 1.2" bash -c "! grep -q '$own_sdl' /proc/$pid/maps"
fi
check "a driver the user names is kept" environ_has SDL_VIDEODRIVER=dummy
if [ $sdl2 = yes ]; then
    check "... the library path its own SDL's folder alone, where none was set" environ_has "LD_LIBRARY_PATH=$own_sdl"
fi
check "... the game plays in the folder of its digit sheet" plays_beside_its_sheet
check "... and finds it there, with nothing to say" [ ! -s "$err" ]
check "... and hands over on SIGTERM with status 0" quits_with_status_0

if [ $sdl2 = yes ]; then
    start_with SDL_VIDEODRIVER=dummy LD_LIBRARY_PATH="$work/libraries"
    sleep 1
    check "a library path of the player's own comes after its own SDL's folder" \
        environ_has "LD_LIBRARY_PATH=$own_sdl:$work/libraries"
    check "... and hands over on SIGTERM with status 0" quits_with_status_0
fi

# A player's own sheet, where the player keeps the game's files: the game
# starts beside it.
mkdir -p "$work/home/.local/share/snarvel"
cp "$data/digits.bmp" "$work/home/.local/share/snarvel/"
start_with SDL_VIDEODRIVER=dummy HOME="$work/home"
sleep 1
check "with a sheet of the player's own, the game plays beside it" \
    bash -c "[ \"\$(readlink /proc/$pid/cwd)\" = '$work/home/.local/share/snarvel' ]"
check "... and hands over on SIGTERM with status 0" quits_with_status_0
start_with SDL_VIDEODRIVER=dummy HOME="$work/home" XDG_DATA_HOME="$work/elsewhere"
sleep 1
check "... where XDG_DATA_HOME says the player's files are: not there, the shipped one" plays_beside_its_sheet
check "... and hands over on SIGTERM with status 0" quits_with_status_0

# A sheet of the player's own that the game could not even open: said in
# one line, with its path and why, and the shipped one used.
mine=$work/home/.local/share/snarvel
unusable_sheet() {  # unusable_sheet WHY: the one line says WHY, the game plays beside the shipped sheet
    start_with SDL_VIDEODRIVER=dummy HOME="$work/home"
    sleep 1
    [ "$(cat "$err")" = "snarvel: $mine/digits.bmp is not usable ($1); using the built-in digits" ] &&
        plays_beside_its_sheet && quits_with_status_0 || { echo "   it said: $(cat "$err")"; return 1; }
}
rm "$mine/digits.bmp"
mkdir "$mine/digits.bmp"
check "a sheet of the player's that is a folder is said in one line, with its path, and the shipped one used" \
    unusable_sheet "it is a folder"
rmdir "$mine/digits.bmp"
ln -s "$work/nowhere.bmp" "$mine/digits.bmp"
check "... and one that is a link to nothing" unusable_sheet "it is a link to $work/nowhere.bmp, which is not there"
rm "$mine/digits.bmp"
# Permissions hold for a player, not for root: as root, these are tried as
# nobody, where nobody can reach the game.
cp "$data/digits.bmp" "$mine/"
chmod 755 "$work" "$work/home" "$work/home/.local" "$work/home/.local/share" "$mine" "$work/elsewhere"
chmod 1777 "$work/runtime"
[ "$(id -u)" -ne 0 ] || as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups)
if "${as_player[@]}" test -x "$start" -a -r "$data/digits.bmp"; then
    chmod 000 "$mine/digits.bmp"
    check "... and one the player cannot read" unusable_sheet "it cannot be read"
    chmod 644 "$mine/digits.bmp"
    chmod 000 "$mine"
    check "... and one in a folder the player cannot enter" unusable_sheet "its folder cannot be entered"
    chmod 755 "$mine"
else
    echo "   (a sheet the player cannot read, and a folder the player cannot enter: not tried, since the player here, nobody, cannot reach the game)"
fi
as_player=()

# A real X server: X11 is chosen.
Xvfb -displayfd 1 -screen 0 320x240x24 -nolisten tcp -noreset >"$work/xvfb" 2>/dev/null &
for _ in $(seq 100); do [ -s "$work/xvfb" ] && break; sleep 0.05; done
number=$(head -n 1 "$work/xvfb")
start_with DISPLAY=":$number"
sleep 1.5
check "with an X server, X11 is chosen" environ_has SDL_VIDEODRIVER=x11
check "... and the game plays in a window" alive
check "... and hands over on SIGTERM with status 0" quits_with_status_0

# The server's socket file gone (a cleaned /tmp, another server that tried
# the same number as it started): the server still listens, on its
# abstract socket, and is found there.
rm -f "/tmp/.X11-unix/X$number"
start_with DISPLAY=":$number"
sleep 1.5
check "with the X server's socket file gone, X11 is still chosen" environ_has SDL_VIDEODRIVER=x11
check "... and the game plays in a window" alive
check "... and hands over on SIGTERM with status 0" quits_with_status_0

checks_done
