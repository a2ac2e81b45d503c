#!/bin/sh
# Sets up a fresh Debian 12 machine, builds everything and runs the test suite.
#   scripts/run-tests.sh            normal build in build/
#   scripts/run-tests.sh --sanitize ASan + UBSan build in build-asan/
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
flags="-DSANITIZE=OFF"
if [ "${1:-}" = "--sanitize" ]; then
  build="$root/build-asan"
  flags="-DSANITIZE=ON"
fi

sh "$root/scripts/setup-debian.sh"
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$build" $flags
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure
