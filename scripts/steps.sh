# Named steps that each pass or fail, run one after another or in lanes
# side by side, and a closing summary; sourced by scripts/test.sh.
#
#   step NAME COMMAND...   runs COMMAND, records NAME as passed or FAILED
#   lane NAME FUNCTION     runs FUNCTION, whose steps form a lane of their
#                          own, beside the caller and the other lanes; its
#                          steps' output goes to a log each, a line says
#                          when each begins and ends, and a failed one's
#                          output follows its line
#   finish                 waits for the lanes, prints one line per step and
#                          the totals, then the end of each failed step's
#                          output, and exits 1 when any step failed
#
# A failed step's end is repeated last because a long run's log is often
# kept only by its tail.

steps_dir=$(mktemp -d)
trap 'rm -rf "$steps_dir"' EXIT
steps_count=0
steps_lane=""
steps_lane_pids=()

# The processor seconds this shell's finished children have used, in
# steps_cpu: read in this shell, as a subshell's `times` counts its own.
children_cpu() {
    local file=$steps_dir/times.$BASHPID
    times >"$file"
    steps_cpu=$(awk 'NR == 2 { split($1, u, /[ms]/); split($2, s, /[ms]/)
                               printf "%d", u[1] * 60 + u[2] + s[1] * 60 + s[2] + 0.5 }' "$file")
}

step() {
    local name=$1; shift
    local started=$SECONDS status n log cpu_before
    children_cpu
    cpu_before=$steps_cpu
    steps_count=$((steps_count + 1))
    n=$steps_count
    log=$steps_dir/${steps_lane:-main}.$n.log
    if [ -z "$steps_lane" ]; then
        echo
        echo "== $name"
        # Through tee, and not down a pipe: the command runs in this shell,
        # so what it sets stays set.
        exec 3>&1 4>&2
        exec > >(tee "$log") 2>&1
        local tee_pid=$!
        "$@" 3>&- 4>&-
        status=$?
        exec 1>&3 2>&4 3>&- 4>&-
        # A server the step left running would hold tee open for ever: wait
        # a moment for the last lines, no longer.
        local wait
        for wait in 1 2 3 4 5 6 7 8 9 10; do
            kill -0 "$tee_pid" 2>/dev/null || break
            sleep 0.1
        done
    else
        echo "== [$steps_lane] $name"
        "$@" >"$log" 2>&1 </dev/null
        status=$?
    fi
    children_cpu
    local took="$((SECONDS - started)) s, $((steps_cpu - cpu_before)) s of processor" word=passed
    [ "$status" -eq 0 ] || word=FAILED
    if [ -n "$steps_lane" ]; then
        echo "   [$steps_lane] $word  $name ($took)"
        # A lane's output is shown only when it failed, and then at once.
        [ "$status" -eq 0 ] || tail -n 400 "$log" | sed "s/^/   [$steps_lane] /"
    fi
    # The record: where the step stands in the summary, how it went, its log.
    printf '%s\t%s\t%s\t%s\n' "${steps_lane_order:-0}" "$n" "$word  $name ($took)" "$log" \
        >"$steps_dir/${steps_lane:-main}.$n.done"
    return "$status"
}

lane() {
    local name=$1 function=$2
    steps_lane_order=$(( ${steps_lane_order:-0} + 1 ))
    (
        steps_lane=$name
        # A lane's steps are numbered apart from every other lane's.
        steps_count=$((steps_lane_order * 1000))
        "$function"
    ) &
    steps_lane_pids+=($!)
}

finish() {
    local pid
    for pid in "${steps_lane_pids[@]}"; do
        wait "$pid"
    done
    echo
    echo "== Summary"
    local passed=0 failed=0 line word log
    local records
    records=$(cat "$steps_dir"/*.done 2>/dev/null | sort -t "$(printf '\t')" -k1,1n -k2,2n)
    while IFS="$(printf '\t')" read -r _ _ line log; do
        [ -n "$line" ] || continue
        echo "$line"
        word=${line%% *}
        if [ "$word" = passed ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
    done <<<"$records"
    echo "steps: $passed passed, $failed failed"
    while IFS="$(printf '\t')" read -r _ _ line log; do
        case $line in
        FAILED*)
            echo
            echo "== The end of what \"${line#FAILED  }\" printed:"
            tail -n 30 "$log"
            ;;
        esac
    done <<<"$records"
    [ "$failed" -eq 0 ]
    exit
}
