#!/usr/bin/env bash
# Installs what is missing, builds the game and its tests, and runs every
# test on classic SDL 1.2 and on sdl12-compat, then the unit tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
sh scripts/deps.sh test
. scripts/runtimes.sh
jobs=$(nproc)

echo "== Build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSNARVEL_TESTS=ON >/dev/null
cmake --build build -j "$jobs"

echo "== The game's own sources as C++98, every warning an error"
for f in src/*.cpp; do
    g++ -std=c++98 -pedantic -Wall -Wextra -Werror -fsyntax-only \
        -Ibuild/generated $(pkg-config --cflags sdl) "$f"
done

echo "== Build with sanitizers"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSNARVEL_TESTS=ON -DSNARVEL_X_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" >/dev/null
cmake --build build-sanitize -j "$jobs" --target unit_tests

status=0
run() {  # run LABEL LIBRARY_DIR CTEST_ARGS...
    local label=$1 libdir=$2; shift 2
    echo "== $label"
    if ! LD_LIBRARY_PATH="$libdir" ctest --output-on-failure -j "$jobs" "$@"; then
        status=1
    fi
}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run "Every test on classic SDL 1.2" "" --test-dir build
run "Unit tests with sanitizers on classic SDL 1.2" "" --test-dir build-sanitize -L unit
if [ -n "$compat_dir" ]; then
    run "Every test on sdl12-compat" "$compat_dir" --test-dir build
    LSAN_OPTIONS=suppressions=$PWD/test/lsan-compat.supp \
        run "Unit tests with sanitizers on sdl12-compat" "$compat_dir" --test-dir build-sanitize -L unit
else
    echo "sdl12-compat is not installed"; status=1
fi
exit $status
