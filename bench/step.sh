#!/usr/bin/env bash
# One step of `make bench`, run even after an earlier one failed, so every figure is
# printed; a failure is noted in a file and the last step fails the whole run. BENCH_NAME
# names the make target in its messages (bench unless set).
#   bench/step.sh FAILURES --start          forgets the last run's failures
#   bench/step.sh FAILURES COMMAND [ARGS]   runs one step, noting it if it fails
#   bench/step.sh FAILURES --verdict        lists what failed, and fails if anything did
set -uo pipefail
name="make ${BENCH_NAME:-bench}"
failures=$1
shift
case "${1:-}" in
--start)
    mkdir -p "$(dirname "$failures")"
    : > "$failures"
    ;;
--verdict)
    if [ -s "$failures" ]; then
        echo "$name: $(wc -l < "$failures") step(s) failed:" >&2
        sed 's/^/  /' "$failures" >&2
        exit 1
    fi
    echo "$name: every step passed"
    ;;
"")
    echo "bench/step.sh: no command given" >&2
    exit 2
    ;;
*)
    echo "$*"
    "$@"
    status=$?
    if [ "$status" -ne 0 ]; then
        echo "$* (exit $status)" >> "$failures"
        echo "$name: the step failed with exit $status; the others still run" >&2
    fi
    ;;
esac
