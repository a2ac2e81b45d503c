#!/bin/bash
# Panel start-up benchmark: InitController + ShowDialog to the first drawn main
# dialog for our colour PPD and a generated 300-option PPD, beside the floor
# (libcups opening the PPD plus GtkBuilder loading the same UI file and drawing
# the dialog). Needs root (private cupsd). Usage:
#   bench/panel/run-panel-bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-7}
cmake --build "$build" -j3 --target panel-startup panel_test_data panel_catalogues
work="$build/bench/panel-work"
mkdir -p "$work"
python3 "$here/bench/panel/gen-big-ppd.py" "$here/data/ppd/morvek-cx5580.ppd" "$work/big300.ppd"
bash "$here/tests/integration/cups/private-cupsd.sh" --run "$work/cupsd" \
  --queue colour="$here/data/ppd/morvek-cx5580.ppd" --queue big300="$work/big300.ppd" \
  --default colour -- "$build/bench/panel/panel-startup" "$build/panel-data/kelpan_telv.ui" "$runs" colour big300
