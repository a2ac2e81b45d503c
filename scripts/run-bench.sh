#!/bin/sh
# Benchmark of the print path in one command: builds the Release tree in
# build-bench/ (null OPVP library, driver variants for direct and module mode,
# job module, telvdump) and runs bench/run-bench.py. Arguments go to the
# runner, e.g.:
#   scripts/run-bench.sh                 full benchmark, 5 runs, with callgrind
#   scripts/run-bench.sh --runs 3        full benchmark, 3 runs
#   scripts/run-bench.sh --smoke         one run on the smallest document
#   scripts/run-bench.sh --docs text-500,text-5 --profile none
# The report lands in build-bench/bench-results/report.md (and results.json).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"

"$root/scripts/setup-debian.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSANITIZE=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target telv_bench

exec python3 "$root/bench/run-bench.py" --config "$build/bench/bench-config.json" \
  --work "$build/bench-results" "$@"
