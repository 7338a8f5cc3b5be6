#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Runs every fuzz target of the sanitizer build for SECONDS each, JOBS at a time
# (default: one per core).
#   scripts/run-fuzz.sh SECONDS [JOBS]
# Each target starts from its kept corpus, fuzz/corpus/<target> (every kept
# input runs first), plus what it found on earlier runs in
# build-asan/corpus/<target>, where new inputs go. A finding fails the run
# and is left as build-asan/crash-*: keep it in fuzz/corpus/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?seconds per target}
jobs=${2:-$(nproc)}
build=build-asan

# The targets share clang's shared sanitizer runtime with the library, which
# the runtime's link-order check would refuse; huge allocation requests must
# come back null as they do outside the sanitizer.
export ASAN_OPTIONS=verify_asan_link_order=0:allocator_may_return_null=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1

run_one() {
  local t=$1 log="$build/$1.log"
  mkdir -p "$build/corpus/$t" "fuzz/corpus/$t"
  if "$build/fuzz/$t" "$build/corpus/$t" "fuzz/corpus/$t" -max_total_time="$seconds" \
       -print_final_stats=1 -artifact_prefix="$build/" >"$log" 2>&1; then
    echo "$t: $(grep -o 'number_of_executed_units: [0-9]*' "$log" | cut -d' ' -f2) runs in $seconds s"
  else
    tail -n 40 "$log"
    echo "$t: FAILED (log: $log)"
    return 1
  fi
}
export -f run_one
export seconds build

for source in fuzz/fuzz_*.cpp; do basename "$source" .cpp; done |
  xargs -P "$jobs" -I{} bash -c 'run_one {}'
