#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default
# 60): scripts/fuzz.sh [SECONDS]. Fails on any finding; a crashing input is
# left in fuzz-out/TARGET/ to become a regression test.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
status=0
for bin in build-fuzz/bin/fuzz_*; do
  name=$(basename "$bin")
  target=${name#fuzz_}
  work=fuzz-out/$target
  mkdir -p "$work/corpus"
  echo "fuzz: $name for ${seconds}s"
  if ! "$bin" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/" \
      -max_len=16384 -timeout=10 "$work/corpus" "fuzz/corpus/$target" 2>"$work/log.txt"; then
    echo "fuzz: $name FOUND A PROBLEM; see $work/log.txt" >&2
    tail -30 "$work/log.txt" >&2
    status=1
  fi
  grep -E 'stat::number_of_executed_units|stat::new_units_added' "$work/log.txt" | sed "s/^/  $name /"
done
exit $status
