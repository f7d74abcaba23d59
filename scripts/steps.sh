# Named steps that each pass or fail, and a closing summary; sourced by
# scripts/test.sh.
#
#   step NAME COMMAND...   runs COMMAND, records NAME as passed or FAILED
#   finish                 prints one line per step and the totals, then
#                          the end of each failed step's output, and exits 1
#                          when any step failed
#
# A failed step's end is repeated last because a long run's log is often
# kept only by its tail.

step_lines=()
step_tails=()
steps_passed=0
steps_failed=0
step_log=$(mktemp)
trap 'rm -f "$step_log"' EXIT

step() {
    local name=$1; shift
    echo
    echo "== $name"
    local started=$SECONDS status tee_pid wait
    # Through tee, and not down a pipe: the command runs in this shell, so
    # what it sets stays set.
    exec 3>&1 4>&2
    exec > >(tee "$step_log") 2>&1
    tee_pid=$!
    "$@" 3>&- 4>&-
    status=$?
    exec 1>&3 2>&4 3>&- 4>&-
    # A server the step left running would hold tee open for ever: wait a
    # moment for the last lines, no longer.
    for wait in 1 2 3 4 5 6 7 8 9 10; do
        kill -0 "$tee_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ "$status" -eq 0 ]; then
        steps_passed=$((steps_passed + 1))
        step_lines+=("passed  $name ($((SECONDS - started)) s)")
        return 0
    fi
    steps_failed=$((steps_failed + 1))
    step_lines+=("FAILED  $name ($((SECONDS - started)) s)")
    step_tails+=("== The end of what \"$name\" printed:
$(tail -n 30 "$step_log")")
    return 1
}

finish() {
    echo
    echo "== Summary"
    local line
    for line in "${step_lines[@]}"; do
        echo "$line"
    done
    echo "steps: $steps_passed passed, $steps_failed failed"
    for line in "${step_tails[@]}"; do
        echo
        echo "$line"
    done
    [ "$steps_failed" -eq 0 ]
    exit
}
