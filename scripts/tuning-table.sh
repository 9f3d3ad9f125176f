#!/usr/bin/env bash
# Puts the game's table of tuning keys (raft --tuning-keys) between the README's markers.
set -euo pipefail
raft="$1"
readme="$2"
table="$(mktemp)"
trap 'rm -f "$table"' EXIT
"$raft" --tuning-keys >"$table"
awk -v table="$table" '
  /<!-- tuning-keys:begin -->/ { print; while ((getline line < table) > 0) print line; skip = 1; next }
  /<!-- tuning-keys:end -->/ { skip = 0 }
  !skip { print }
' "$readme" >"$readme.new"
mv "$readme.new" "$readme"
