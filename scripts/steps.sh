# Named steps that each pass or fail, and a closing summary; sourced by
# scripts/test.sh.
#
#   step NAME COMMAND...   runs COMMAND, records NAME as passed or FAILED
#   finish                 prints one line per step and the totals, and
#                          exits 1 when any step failed

step_lines=()
steps_passed=0
steps_failed=0

step() {
    local name=$1; shift
    echo
    echo "== $name"
    local started=$SECONDS
    if "$@"; then
        steps_passed=$((steps_passed + 1))
        step_lines+=("passed  $name ($((SECONDS - started)) s)")
        return 0
    fi
    steps_failed=$((steps_failed + 1))
    step_lines+=("FAILED  $name ($((SECONDS - started)) s)")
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
    [ "$steps_failed" -eq 0 ]
    exit
}
