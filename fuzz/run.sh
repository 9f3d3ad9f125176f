#!/usr/bin/env bash
# Runs every fuzz target (one per fuzz/<name>_fuzz.cpp) side by side for FUZZ_SECONDS
# (default 60), each on a scratch copy of its seed corpus fuzz/corpus/<name>/, so the runs
# add nothing to the repository. Exits nonzero when any target crashes, hangs, leaks or
# fails one of its checks; the input that did it is kept in fuzz/crashes-found/<name>/
# (ignored by git) and the end of the target's log is printed.
#
#   fuzz/run.sh [BUILD_DIR [NAME...]]     BUILD_DIR defaults to build-fuzz
#
# Reproduce a crash with: BUILD_DIR/fuzz/<name>_fuzz fuzz/crashes-found/<name>/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-fuzz}
shift || true
seconds=${FUZZ_SECONDS:-60}

if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for source in fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    names+=("$name")
  done
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/raft-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
logs="$build/fuzz-logs"
mkdir -p "$logs"

# UBSan stops at the first report (the build has -fno-sanitize-recover=undefined too);
# both sanitizers print a stack; leaks are checked (libFuzzer's default).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

declare -A pids
for name in "${names[@]}"; do
  binary="$build/fuzz/${name}_fuzz"
  if [ ! -x "$binary" ]; then
    echo "fuzz: $binary is not built" >&2
    exit 1
  fi
  corpus="$scratch/$name"
  mkdir -p "$corpus" "fuzz/crashes-found/$name"
  if [ -d "fuzz/corpus/$name" ]; then
    cp -R "fuzz/corpus/$name/." "$corpus/"
  fi
  args=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1
        -artifact_prefix="fuzz/crashes-found/$name/")
  if [ -f "fuzz/$name.dict" ]; then
    args+=(-dict="fuzz/$name.dict")
  fi
  case "$name" in
    # The target itself refuses anything longer than 64 KiB.
    raft_health) args+=(-max_len=65536) ;;
  esac
  "$binary" "${args[@]}" "$corpus" >"$logs/$name.log" 2>&1 &
  pids[$name]=$!
done

echo "fuzz: ${names[*]} for ${seconds} s each (logs in $logs/)"
failed=()
for name in "${names[@]}"; do
  if wait "${pids[$name]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$name.log")
    echo "fuzz: $name ok, ${runs:-?} inputs in ${seconds} s"
  else
    failed+=("$name")
    echo "fuzz: $name FAILED; the end of $logs/$name.log:" >&2
    tail -n 60 "$logs/$name.log" >&2
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]} (inputs in fuzz/crashes-found/)" >&2
  exit 1
fi
