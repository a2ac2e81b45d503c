#!/bin/bash
# Change-to-refresh latency of the settings panel on a generated 300-option
# PPD: a private cupsd with one queue of it, the panel on Xvfb.
#
#   bench/panel-refresh-bench.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
rounds=${2:-200}
cmake --build "$build" -j3 --target panel-refresh-bench panel_test_data panel_catalogues
run=$build/bench/panel-refresh-run
mkdir -p "$run"
"$build/bench/panel-refresh-bench" --write-ppd "$run/bench300.ppd"
bash "$here/tests/integration/cups/private-cupsd.sh" --run "$run/cupsd" \
  --queue bench="$run/bench300.ppd" --default bench \
  -- xvfb-run -a "$build/bench/panel-refresh-bench" bench "$rounds"
