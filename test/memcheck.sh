#!/usr/bin/env bash
# Plays the real game under valgrind's memcheck with SDL's headless driver:
# start-up, the head running into its trail, the game-over wait, the score
# screen, the final wait and the hand-over.  A player pressing Start at
# each wait is preloaded (scripted_pad).  Fails on any invalid read or
# write or use of uninitialised memory that the suppressions do not name.
# Usage: memcheck.sh path/to/snarvel path/to/scripted_pad.so valgrind.supp
set -u
game=$(realpath "$1") pad=$(realpath "$2") supp=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$(dirname "$game")/digits.bmp" "$work/"
cd "$work"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LD_PRELOAD=$pad SCRIPTED_PAD=end \
    timeout --signal=KILL 240 valgrind --error-exitcode=1 --leak-check=no --track-origins=yes \
    --suppressions="$supp" --log-file=valgrind.log "$game" 2>stderr.log
status=$?
cat valgrind.log stderr.log
failed=0
if [ $status -ne 0 ]; then
    echo "FAILED: the game under valgrind exited with status $status (1: valgrind found errors)"
    failed=1
fi
for wait in "game-over wait" "final wait"; do
    if ! grep -q "Start pressed in the $wait" stderr.log; then
        echo "FAILED: the game never reached the $wait"
        failed=1
    fi
done
if ! grep -q "ERROR SUMMARY: 0 errors" valgrind.log; then
    echo "FAILED: valgrind reported errors"
    failed=1
fi
[ $failed -eq 0 ] && echo "memcheck: a whole game, no errors"
exit $failed
