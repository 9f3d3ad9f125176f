#!/usr/bin/env bash
# The CPU the game's window takes against a bare SDL2 loop that clears and presents the
# same window at 60 Hz (bench/bare_loop.cpp), under one virtual X server: the game idle at
# sea, and the game while a shark bites the raft (a tuning sheet brings one within seconds
# and keeps it biting), each taking turns with the bare loop. The share of a core is user
# plus system time over wall time, read from /proc over a stretch after start-up. Prints
# the median of each and its ratio to the bare loop's, and fails when the game takes more
# than 3 times the bare loop's CPU, idle or during the attack.
# Usage: bench/window_cpu_vs_bare.sh [RAFT_EXECUTABLE] [BARE_LOOP_EXECUTABLE] [RUNS] [SECONDS]
set -euo pipefail
raft=${1:-build-bench/src/raft}
bare=${2:-build-bench/bench/bare_loop}
runs=${3:-5}
seconds=${4:-8}
if ! command -v xvfb-run >/dev/null; then
    echo "window cpu vs bare: xvfb-run is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
raft=$(realpath "$raft")
bare=$(realpath "$bare")

# An attack within two seconds of reaching the sea, biting for longer than the measure.
cat > "$work/attack.toml" <<'TOML'
sharks.attackInterval = 1.0
sharks.spawnInterval = 2.0
sharkAttack.biteDuration = 600.0
TOML

xvfb-run -a -s "-screen 0 1080x1920x24" bash -c '
    set -euo pipefail
    raft=$1 bare=$2 runs=$3 seconds=$4 work=$5
    tick=$(getconf CLK_TCK)
    # The CPU ticks (user + system, all threads) of a process, from /proc.
    ticks() { sed "s/.*) //" "/proc/$1/stat" | awk "{ print \$12 + \$13 }"; }
    # Starts a command, lets it settle for `warm` seconds, and prints its share of a core
    # over the next `seconds` as a percentage; then stops it as a player would (SIGTERM).
    measure() {
        local warm=$1 out=$2; shift 2
        "$@" > "$out.log" 2>&1 &
        local pid=$!
        sleep "$warm"
        local t0 c0 t1 c1
        t0=$(date +%s.%N); c0=$(ticks "$pid")
        sleep "$seconds"
        t1=$(date +%s.%N); c1=$(ticks "$pid")
        kill -TERM "$pid"
        wait "$pid" || { echo "window cpu vs bare: $* failed:" >&2; cat "$out.log" >&2; exit 1; }
        awk -v c="$((c1 - c0))" -v k="$tick" -v a="$t0" -v b="$t1" \
            "BEGIN { printf \"%.2f\n\", 100 * c / k / (b - a) }" >> "$out"
    }
    for ((i = 0; i < runs; i++)); do
        for kind in idle attack; do
            save=$work/$kind$i
            mkdir -p "$save" && chmod 700 "$save"
            # No reminders left on the desktop of the machine that measures.
            echo "{\"notifications\": false}" > "$save/settings.json"
            flags=(--seed 1 --data-dir "$save")
            [ "$kind" = attack ] && flags+=(--tuning "$work/attack.toml")
            # The attacker needs a few seconds to come and start biting.
            warm=3; [ "$kind" = attack ] && warm=7
            measure "$warm" "$work/game-$kind" "$raft" "${flags[@]}"
            measure 2 "$work/bare-$kind" "$bare" 3600
        done
    done
' _ "$raft" "$bare" "$runs" "$seconds" "$work"

median() { sort -n "$1" | sed -n "$(((runs + 1) / 2))p"; }
bad=0
for kind in idle attack; do
    game=$(median "$work/game-$kind"); base=$(median "$work/bare-$kind")
    what=$([ "$kind" = idle ] && echo "idle at sea" || echo "during an attack")
    line=$(awk -v g="$game" -v b="$base" -v w="$what" -v n="$runs" 'BEGIN {
        r = g / (b > 0 ? b : 0.01)
        printf "window CPU %s, median of %d: game %.1f %% of a core, bare loop %.1f %%, %.2fx, target at most 3x", w, n, g, b, r
        exit r > 3 }') || bad=1
    echo "$line"
done
[ "$bad" = 0 ] || { echo "window cpu vs bare: the game takes more than 3 times the bare loop's CPU" >&2; exit 1; }
