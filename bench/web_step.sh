#!/usr/bin/env bash
# The game's frame step at the last raft under attack in WebAssembly, in headless Chromium,
# against the native one, in the same run: ROUNDS of each, taken in turn so that a change
# in the machine's load falls on both. The native one is pinned to one core as `make bench`
# runs it. Prints both medians and their ratio, and fails when the browser's frame costs
# more than twice the native one.
#   bench/web_step.sh NATIVE_FRAME_STEP BUILD_WEB_DIR [ROUNDS [FRAMES]]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
native=${1:-}
web=${2:-}
rounds=${3:-3}
frames=${4:-60000}
limit=2
if [ ! -x "$native" ] || [ ! -f "$web/frame_step.js" ] || [ ! -f "$web/frame_step.html" ]; then
  echo "web step: needs the native step program and a browser build with frame_step.js," >&2
  echo "  e.g. bench/web_step.sh build-bench/bench/frame_step build-web (make web-bench builds both)" >&2
  exit 2
fi
if ! [[ "$rounds" =~ ^[1-9][0-9]*$ && "$frames" =~ ^[1-9][0-9]*$ ]]; then
  echo "web step: ROUNDS and FRAMES are whole numbers above 0, not '$rounds' and '$frames'" >&2
  exit 2
fi
source "$root/scripts/web-driver.sh"
web_driver_ready "web step"
web="$(realpath "$web")"

# The µs a frame from the step program's line.
per_frame() {
  sed -n 's/.*: \([0-9.]*\) us\/frame.*/\1/p' | tail -n 1
}
median() {
  tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END {
    print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

native_us=""
web_us=""
for round in $(seq "$rounds"); do
  line="$(taskset -c 0 "$native" --frames "$frames")"
  echo "round $round native: $line"
  native_us+=" $(per_frame <<< "$line")"
  line="$(env -u NODE_OPTIONS node "$root/bench/web_step.mjs" "$web" --frames "$frames")"
  echo "round $round wasm:   $line"
  web_us+=" $(per_frame <<< "$line")"
done
native_median="$(median <<< "$native_us")"
web_median="$(median <<< "$web_us")"
ratio="$(awk -v w="$web_median" -v n="$native_median" 'BEGIN { printf "%.2f", w / n }')"
echo "frame step at the last raft under attack, median of $rounds:" \
  "native $native_median us/frame, wasm $web_median us/frame, wasm/native $ratio (at most $limit)"
if awk -v r="$ratio" -v l="$limit" 'BEGIN { exit !(r > l) }'; then
  echo "web step: the browser's frame step costs $ratio times the native one, over $limit" >&2
  exit 1
fi
