#!/usr/bin/env bash
# Time from starting `raft` to the first frame of the loading screen in a window, under a
# virtual X server: the median of several cold starts, each with a fresh save.
# Usage: bench/window_startup.sh [RAFT_EXECUTABLE] [RUNS]
set -euo pipefail
raft=${1:-build-bench/src/raft}
runs=${2:-15}
if ! command -v xvfb-run >/dev/null; then
    echo "window start-up: xvfb-run is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
times=()
for ((i = 0; i < runs; i++)); do
    out=$(xvfb-run -a -s "-screen 0 1080x1920x24" \
        "$raft" --seconds 0.1 --data-dir "$work/save$i" 2>&1) || {
        echo "window start-up: run $i failed:" >&2
        echo "$out" >&2
        exit 1
    }
    ms=$(sed -n 's/.*first frame shown after \([0-9]*\) ms.*/\1/p' <<<"$out" | head -n 1)
    [ -n "$ms" ] || { echo "window start-up: run $i printed no first-frame time" >&2; exit 1; }
    times+=("$ms")
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")
echo "window start-up to the first loading frame over $runs runs: median ${median} ms," \
    "min $(head -n 1 <<<"$sorted") ms, max $(tail -n 1 <<<"$sorted") ms"
