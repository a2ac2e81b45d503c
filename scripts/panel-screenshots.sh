#!/bin/bash
# Draws the settings panel's dialogs to PNG files: the main dialog (every
# notebook page the printer shows) and every sub-dialog, for both of our PPDs,
# in English and German, from the widgets themselves (cairo) on a private X
# server, against a private cupsd with one queue per PPD.
#
#   scripts/panel-screenshots.sh [BUILD_DIR]      (default: build)
#
# Needs root (the private cupsd) and a configured build tree; writes
# out/screenshots/<queue>-<lang>-<dialog>.png.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
out=$here/out/screenshots

cmake --build "$build" -j3 --target panel-screenshots panel_test_data panel_catalogues
mkdir -p "$out"
rm -f "$out"/*.png
bash "$here/tests/integration/cups/private-cupsd.sh" --run "$build/tests/panel-cupsd-screenshots" \
  --queue mono="$here/data/ppd/morvek-lx4220.ppd" \
  --queue colour="$here/data/ppd/morvek-cx5580.ppd" --default mono \
  -- "$build/tests/panel-screenshots" "$out" mono colour -- C.UTF-8 de_DE.UTF-8
echo "screenshots in $out"
