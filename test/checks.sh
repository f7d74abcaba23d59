# Named checks for the end-to-end scripts, and the running game they look
# at; sourced by them.
#
#   check NAME COMMAND...   prints "ok: NAME" or "FAILED: NAME"
#   checks_from COMMAND...  runs COMMAND, a script of checks of its own,
#                           and counts its checks as this script's
#   checks_done             prints "N passed, M failed"; fails when any failed
#
# On the process the script started last, whose id is in $pid:
#   alive                   it is still running
#   ends_within SECONDS     it ends by then (else it is killed); sets $status
#   quits_with_status_0     SIGTERM, which SDL turns into a quit, ends it with 0

passed=0
failed=0

check() {
    local name=$1; shift
    if "$@"; then passed=$((passed + 1)); echo "ok: $name"
    else failed=$((failed + 1)); echo "FAILED: $name"; fi
}

checks_from() {
    local log status=0 ok bad
    log=$(mktemp)
    "$@" 2>&1 | tee "$log" | grep -vE '^[0-9]+ passed, [0-9]+ failed$'
    status=${PIPESTATUS[0]}
    ok=$(grep -c '^ok: ' "$log")
    bad=$(grep -c '^FAILED: ' "$log")
    rm -f "$log"
    passed=$((passed + ok))
    failed=$((failed + bad))
    if [ "$status" -ne 0 ] && [ "$bad" -eq 0 ]; then
        failed=$((failed + 1))
        echo "FAILED: $* ended with status $status"
    fi
}

checks_done() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

alive() { kill -0 "$pid" 2>/dev/null; }

ends_within() {
    local deadline=$((SECONDS + $1))
    while alive && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
    if alive; then kill -9 "$pid"; wait "$pid" 2>/dev/null; return 1; fi
    wait "$pid"; status=$?
    return 0
}

quits_with_status_0() { kill -TERM "$pid" && ends_within 10 && [ "$status" -eq 0 ]; }
