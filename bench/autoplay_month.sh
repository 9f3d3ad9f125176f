#!/usr/bin/env bash
# A month of the `casual` autoplay (ninety ten-minute visits, with the time away between
# them played through the clock, not through frames), timed in processor time on the one
# core it is pinned to, so other work on the machine is not counted. Fails when it takes a
# minute or more.
# Usage: bench/autoplay_month.sh [RAFT_EXECUTABLE]
set -euo pipefail
raft=${1:-build-bench/src/raft}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Only the series is timed: the charts are another program's work.
RAFT_REPORT_SCRIPT=/nonexistent /usr/bin/time -f "%U %S" -o "$work/time" \
    taskset -c 0 "$raft" --headless --autoplay casual --days 30 --seed 1 \
    --report "$work/report" > "$work/log" 2>&1 || {
    echo "autoplay month: the run failed:" >&2
    tail -5 "$work/log" >&2
    exit 1
}
awk '{ s = $1 + $2; printf "autoplay month: 30 days of casual in %.1f s of processor time (target under 60 s, %.2f of it)\n", s, s / 60
       if (s >= 60) { print "autoplay month: target MISSED"; exit 1 } }' "$work/time"
