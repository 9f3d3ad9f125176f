#!/usr/bin/env bash
# Ten hours of a headless game left to itself (2,160,000 frames): its peak memory, and
# whether its memory stays flat, from the resident size sampled while it runs. Fails when
# the peak passes 30 MB or the last quarter of the run holds more than 1 MB over the first.
# Usage: bench/memory_ten_hours.sh [RAFT_EXECUTABLE]
set -euo pipefail
raft=${1:-build-bench/src/raft}
[ -x /usr/bin/time ] || { echo "ten-hour memory: needs /usr/bin/time" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/save" && chmod 700 "$work/save"
/usr/bin/time -f "%M" -o "$work/peak" \
    "$raft" --headless --seconds 36000 --data-dir "$work/save" > "$work/log" 2>&1 &
runner=$!
sleep 0.2
game=$(pgrep -P "$runner" | head -n 1 || true)
: > "$work/samples"
while [ -n "$game" ] && kill -0 "$game" 2>/dev/null; do
    sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$game/status" 2>/dev/null \
        >> "$work/samples" || true
    sleep 0.1
done
wait "$runner" || { echo "ten-hour memory: the run failed:" >&2; cat "$work/log" >&2; exit 1; }
peak=$(cat "$work/peak")
count=$(wc -l < "$work/samples")
quarter=$((count / 4))
[ "$quarter" -gt 0 ] || { echo "ten-hour memory: too few samples ($count)" >&2; exit 1; }
first=$(head -n "$quarter" "$work/samples" | sort -n | tail -n 1)
last=$(tail -n "$quarter" "$work/samples" | sort -n | tail -n 1)
echo "ten hours headless: peak $((peak / 1024)).$(((peak % 1024) * 10 / 1024)) MB;" \
    "largest in the first quarter ${first} kB, in the last ${last} kB ($count samples);" \
    "$(grep -o 'ran [0-9]* frames.*frames/s' "$work/log" || true)"
status=0
if [ "$peak" -gt $((30 * 1024)) ]; then
    echo "ten-hour memory: the peak is over 30 MB" >&2
    status=1
fi
if [ "$last" -gt $((first + 1024)) ]; then
    echo "ten-hour memory: it grows over the run" >&2
    status=1
fi
exit "$status"
