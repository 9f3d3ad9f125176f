#!/usr/bin/env bash
# The browser build at the last raft while a shark bites it, in Debian's Chromium
# (headless, software WebGL): the game's frames a second of wall time over 20 s (target at
# least 59), then, after a minute and a half of play in all, the page's memory, the wasm
# heap and the JS heap after a forced collection, sampled for MINUTES (a sample a minute;
# fewer minutes, eight samples), failing when the last quarter's highest sample exceeds
# the first quarter's by more than 5 % or 1 MiB. The save is made by the development build
# (script command `set`) and put into the page's IndexedDB before the game loads; the page
# is bench/web/page.html, served from a scratch folder with the build's files. The canvas
# 15 s in is kept in OUT_DIR/attack.png (BUILD_WEB_DIR-bench/ unless PAGE_BENCH_OUT says).
# Usage: bench/web_page.sh BUILD_WEB_DIR [MINUTES] [DEV_RAFT_EXECUTABLE]
#   an hour: bench/web_page.sh build-web 60
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -lt 1 ]; then
    echo "web page bench: say which browser build to measure, e.g. bench/web_page.sh build-web 3" >&2
    exit 2
fi
build_web=$(realpath "$1")
minutes=${2:-3}
raft=${3:-$root/build-dev/src/raft}
out=${PAGE_BENCH_OUT:-${build_web%/}-bench}
if ! [[ "$minutes" =~ ^[0-9]+([.][0-9]+)?$ ]] || awk -v m="$minutes" 'BEGIN { exit !(m <= 0) }'; then
    echo "web page bench: MINUTES must be a number above 0, not '$minutes'" >&2
    exit 2
fi
# The page built for the tests (page-tests/): the player's game with the hooks the
# benchmark counts the frames and reads the stock through.
game=$build_web/page-tests
for file in raft.js raft.wasm raft.data; do
    if [ ! -f "$game/$file" ]; then
        echo "web page bench: no $file in $game (make web-bench builds it)" >&2
        exit 2
    fi
done
if [ ! -x "$raft" ]; then
    echo "web page bench: no development build at $raft (make dev builds it)" >&2
    exit 2
fi
source "$root/scripts/web-driver.sh"
web_driver_ready "web page bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# The save: the last raft (the fifteenth, level 14), the crew with a bow, the hints learnt,
# the rating answered, and a voyage slow enough that no island comes within the hour, so
# the sharks keep coming.
save=$work/save
mkdir -p "$save" && chmod 700 "$save"
cat > "$work/last-raft.txt" <<'SCRIPT'
set tutorialShown 1,2,3
set reviewRequested 1
set boatLevel 14
set weaponLevel 3
set raftSpeed 0.0001
set islandProgress 0
SCRIPT
if ! "$raft" --headless --seed 1 --no-hints --data-dir "$save" --script "$work/last-raft.txt" \
        > "$work/save.log" 2>&1; then
    echo "web page bench: the development build could not make the save:" >&2
    cat "$work/save.log" >&2
    exit 2
fi

serve=$work/site
mkdir -p "$serve"
cp "$game/raft.js" "$game/raft.wasm" "$game/raft.data" "$serve/"
cp "$root/bench/web/page.html" "$serve/index.html"
cd "$root/tests/web"
status=0
node "$root/bench/web/page_bench.mjs" "$serve" "$save" "$(realpath "$out")" "$minutes" || status=$?
exit "$status"
