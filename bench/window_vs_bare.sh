#!/usr/bin/env bash
# The game's window against a bare SDL2 program that opens the same window with the same
# renderer and presents one frame (bench/bare_window.cpp), side by side under one virtual X
# server: the median start-up to the first frame and the median peak memory of each, and
# their ratios. Fails when the game takes more than twice the start-up or 1.5 times the
# memory.
# Usage: bench/window_vs_bare.sh [RAFT_EXECUTABLE] [BARE_EXECUTABLE] [RUNS]
set -euo pipefail
raft=${1:-build-bench/src/raft}
bare=${2:-build-bench/bench/bare_window}
runs=${3:-9}
if ! command -v xvfb-run >/dev/null; then
    echo "window vs bare: xvfb-run is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
[ -x /usr/bin/time ] || { echo "window vs bare: needs /usr/bin/time" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
raft=$(realpath "$raft")
bare=$(realpath "$bare")

# One server for both, the runs taking turns, so both meet the same machine.
xvfb-run -a -s "-screen 0 1080x1920x24" bash -c '
    set -euo pipefail
    raft=$1 bare=$2 runs=$3 work=$4
    for ((i = 0; i < runs; i++)); do
        mkdir -p "$work/save$i" && chmod 700 "$work/save$i"
        # No reminders left on the desktop of the machine that measures.
        echo "{\"notifications\": false}" > "$work/save$i/settings.json"
        /usr/bin/time -f "peak %M" -o "$work/game$i.mem" \
            "$raft" --seconds 3 --data-dir "$work/save$i" > "$work/game$i.log" 2>&1
        /usr/bin/time -f "peak %M" -o "$work/bare$i.mem" "$bare" > "$work/bare$i.log" 2>&1
    done
' _ "$raft" "$bare" "$runs" "$work"

median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }
firstFrame() { sed -n 's/.*first frame shown after \([0-9]*\) ms.*/\1/p' "$1" | head -n 1; }
for kind in game bare; do
    for ((i = 0; i < runs; i++)); do
        ms=$(firstFrame "$work/$kind$i.log")
        [ -n "$ms" ] || { echo "window vs bare: $kind run $i printed no first frame:" >&2;
                          cat "$work/$kind$i.log" >&2; exit 1; }
        echo "$ms" >> "$work/$kind.ms"
        sed -n 's/^peak //p' "$work/$kind$i.mem" >> "$work/$kind.kb"
    done
done
gameMs=$(median < "$work/game.ms"); bareMs=$(median < "$work/bare.ms")
gameKb=$(median < "$work/game.kb"); bareKb=$(median < "$work/bare.kb")
echo "window start-up to the first frame, median of $runs: game ${gameMs} ms, bare SDL2 ${bareMs} ms" \
    "($(awk -v a="$gameMs" -v b="$bareMs" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }') times)"
echo "window peak memory, median of $runs: game $((gameKb / 1024)) MB, bare SDL2 $((bareKb / 1024)) MB" \
    "($(awk -v a="$gameKb" -v b="$bareKb" 'BEGIN { printf "%.2f", a / b }') times)"
awk -v gm="$gameMs" -v bm="$bareMs" -v gk="$gameKb" -v bk="$bareKb" 'BEGIN {
    bad = 0
    if (gm > 2 * (bm > 0 ? bm : 1)) { print "window vs bare: start-up over twice the bare program'"'"'s"; bad = 1 }
    if (gk > 1.5 * bk) { print "window vs bare: peak memory over 1.5 times the bare program'"'"'s"; bad = 1 }
    exit bad }' >&2
