#!/usr/bin/env bash
# Remakes first-frame.png, the picture the browser test holds the page's first moments to:
# the desktop game's own renderer, headless, with the seed and the seconds of play the test
# gives the page (play_cases.mjs, referenceRun), in a fresh save, halved on each side.
#   tests/web/make-reference.sh [RAFT_BINARY]   (build/src/raft unless given)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
raft="${1:-$here/../../build/src/raft}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
read -r seed seconds < <(cd "$here" && node -e \
  "import('./pictures.mjs').then((m) => console.log(m.referenceRun.seed, m.referenceRun.seconds))")
"$raft" --headless --seed "$seed" --no-hints --seconds "$seconds" --culture en-US \
  --data-dir "$scratch/save" --window-size 540x960 --screenshot "$scratch/full.png" >/dev/null
cd "$here" && node -e "
import('./pictures.mjs').then(({ halveFile }) => halveFile('$scratch/full.png', 'first-frame.png'));"
echo "wrote $here/first-frame.png"
