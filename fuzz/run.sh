#!/usr/bin/env bash
# Fuzzes the digit sheet on classic SDL 1.2 and on sdl12-compat, and the
# game's own SDL's BMP loader alone ("loader"), all at once, starting from
# the committed seeds in fuzz/corpus.  Fails on any
# crash, sanitizer report, leak, allocation over 64 MB or input that takes
# over 10 s; the input that did it is left in build-fuzz/ as crash-*,
# leak-*, oom-* or timeout-*, and its log beside it.
#
# Usage: fuzz/run.sh                  a bounded run, about a minute
#        FUZZ_SECONDS=N fuzz/run.sh      N seconds on each runtime
#        FUZZ_SEED=N fuzz/run.sh         that seed on both runtimes
#
# The bounded run is the test command's: it starts from fixed seeds, so that
# it explores the same way on every machine and what it fails on, it fails
# on again (from an empty build-fuzz/corpus-*, as on a fresh clone).  A timed
# run explores afresh each time, from a random seed.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/runtimes.sh
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSNARVEL_FUZZ=ON >/dev/null &&
    cmake --build build-fuzz -j "$(nproc)" --target sheet_fuzzer bmp_fuzzer >/dev/null || exit 1

# Executions that take about a minute on each; compat's loader is slower,
# and the own loader alone much quicker.
fuzzed="classic compat loader"
declare -A runs=([classic]=250000 [compat]=80000 [loader]=300000)
declare -A seed=([classic]=1 [compat]=2 [loader]=3)
declare -A libdir=([classic]="" [compat]="$compat_dir" [loader]="")
declare -A fuzzer=([classic]=sheet_fuzzer [compat]=sheet_fuzzer [loader]=bmp_fuzzer)
if [ -z "$compat_dir" ]; then
    echo "fuzz: sdl12-compat is not installed"
    exit 1
fi

# The sheet fuzzer's scratch file in memory, if this machine has a tmpfs
# there: on a disk it takes twice as long, in the kernel's writes.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

declare -A pid
for runtime in $fuzzed; do
    limit=(-runs="${runs[$runtime]}" -seed="${FUZZ_SEED:-${seed[$runtime]}}")
    [ -n "${FUZZ_SECONDS:-}" ] && limit=(-max_total_time="$FUZZ_SECONDS" -seed="${FUZZ_SEED:-0}")
    # Absolute paths: the fuzzer works in a scratch directory of its own.
    work=$PWD/build-fuzz/corpus-$runtime
    mkdir -p "$work"
    # The found inputs go to a corpus of the run's own; the seeds stay as made.
    LD_LIBRARY_PATH=${libdir[$runtime]} "build-fuzz/fuzz/${fuzzer[$runtime]}" "${limit[@]}" \
        -close_fd_mask=2 -malloc_limit_mb=64 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$PWD/build-fuzz/$runtime-" "$work" "$PWD/fuzz/corpus" \
        >"build-fuzz/fuzz-$runtime.log" 2>&1 &
    pid[$runtime]=$!
done

status=0
for runtime in $fuzzed; do
    if wait "${pid[$runtime]}"; then
        echo "fuzz on $runtime: $(grep -E '^Done' "build-fuzz/fuzz-$runtime.log")," \
             "corpus of $(ls "build-fuzz/corpus-$runtime" | wc -l) inputs," \
             "$(grep -m1 -oE 'Seed: [0-9]+' "build-fuzz/fuzz-$runtime.log")"
    else
        status=1
        echo "fuzz on $runtime FAILED ($(grep -m1 -oE 'Seed: [0-9]+' "build-fuzz/fuzz-$runtime.log"));" \
             "the end of build-fuzz/fuzz-$runtime.log:"
        tail -n 40 "build-fuzz/fuzz-$runtime.log"
    fi
done
exit $status
