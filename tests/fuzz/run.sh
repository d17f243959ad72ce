#!/usr/bin/env bash
# Runs one fuzz target: first every regression input (each once found a fault), then a bounded run from
# the seed corpus. New inputs and any crash go to the build folder; a crash fails the test and names the
# file to add under tests/fuzz/regressions/.
set -euo pipefail
target=$1 seconds=$2 seeds=$3 regressions=$4 work=$5
mkdir -p "$work/corpus" "$work/artifacts"
# Leaks are the sanitizer suite's to find (with its suppressions); here a crash or undefined behaviour fails.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}:print_stacktrace=1"
if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
  "$target" -runs=1 "$regressions"/*
fi
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds"
