#!/usr/bin/env bash
# Prints how many compile jobs this machine can take right now: one per core, but no more
# than free memory allows. The largest units (the whole-game tests, the save store) peak
# at about 0.7 GB each in the optimised build and more under the sanitizers, and the
# links of the test binaries more again, so each job is given 1.5 GiB of what is
# available. A busy machine (other builds running) gets fewer jobs instead of running out.
set -euo pipefail

cores=$(nproc 2>/dev/null || echo 1)
per_job_kib=$((1536 * 1024))
available_kib=$(awk '/^MemAvailable:/ {print $2; exit}' /proc/meminfo 2>/dev/null || true)

jobs=$cores
if [ -n "${available_kib:-}" ]; then
  by_memory=$((available_kib / per_job_kib))
  if [ "$by_memory" -lt "$jobs" ]; then
    jobs=$by_memory
  fi
fi
if [ "$jobs" -lt 1 ]; then
  jobs=1
fi
echo "$jobs"
