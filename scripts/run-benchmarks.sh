#!/usr/bin/env bash
# Runs every benchmark program of a build folder; GL benchmarks get a display like the tests do.
set -euo pipefail
build=${1:-build}
status=0
for b in "$build"/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "=== $(basename "$b")"
  scripts/with-display.sh "$b" --benchmark_counters_tabular=true || status=1
done
exit $status
