#!/bin/sh
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each on its
# committed seed corpus.
#   scripts/run-fuzz.sh [seconds per target]   (default 20)
#   scripts/run-fuzz.sh --runs N               (N executions per target)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
limit="-max_total_time=${1:-20}"
if [ "${1:-}" = "--runs" ]; then
  limit="-runs=$2"
fi

sh "$root/scripts/setup-debian.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DTELV_FUZZ=ON -DTELV_BUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target telv_fuzzers

status=0
for fuzzer in "$build"/fuzz/fuzz_*; do
  name=$(basename "$fuzzer" | sed 's/^fuzz_//')
  corpus="$root/fuzz/corpus/$name"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  mkdir -p "$build/artifacts"
  echo "== $name"
  extra=""
  # The module reports every unknown command on stderr: keep it out of the
  # log. No RSS-watching thread: set*id calls stop every thread of the
  # process, and the module makes them on every run (one allocation above
  # 2 GB still fails the run).
  [ "$name" = module_commands ] && extra="-close_fd_mask=2 -rss_limit_mb=0 -malloc_limit_mb=2048"
  if "$fuzzer" $limit $extra -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" \
      "$work" >"$build/$name.log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units)' "$build/$name.log" || true
  else
    tail -n 40 "$build/$name.log"
    echo "== $name FAILED (crash input in $build/artifacts/)"
    status=1
  fi
  rm -rf "$work"
done
exit $status
