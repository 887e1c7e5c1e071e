#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build (make fuzz) for SECONDS each under ASan + UBSan and
# fails on any finding: a crash, a sanitizer report, a leak, a timeout or running out of memory.
# Findings are kept in BUILD/fuzz/findings/TARGET/; once understood and fixed, a finding belongs in
# tests/io/fuzz-regressions/READER/, which the io tests read and the next runs start from.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: run-fuzzers.sh FUZZ_BUILD_DIR [SECONDS]}
seconds=${2:-60}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:allocator_may_return_null=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

shopt -s nullglob
targets=("$build"/bin/fuzz_*)
[ ${#targets[@]} -gt 0 ] || { echo "run-fuzzers: no fuzz target in $build/bin (make fuzz)" >&2; exit 1; }
status=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  corpus="$build/fuzz/corpus/$name"
  findings="$build/fuzz/findings/$name"
  mkdir -p "$corpus" "$findings"
  # Seeds: folders are read as they are, single files (the examples) copied into the corpus.
  seeds=()
  while IFS= read -r seed; do
    if [ -d "$seed" ]; then seeds+=("$seed"); elif [ -f "$seed" ]; then cp "$seed" "$corpus/"; fi
  done < "$build/fuzz/$name.seeds"
  echo "== $name for ${seconds}s (seeds: ${seeds[*]} and $(find "$corpus" -type f | wc -l) corpus files)"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
       -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" "${seeds[@]}" 2>"$build/fuzz/$name.log"; then
    status=1
    tail -n 60 "$build/fuzz/$name.log" >&2
    echo "run-fuzzers: $name found a fault; the input is in $findings/" >&2
  else
    grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$build/fuzz/$name.log" || true
  fi
done
exit $status
