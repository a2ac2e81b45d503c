#!/bin/sh
# Runs Ghostscript with the driver twice on the same document: once in direct
# mode and once in module mode against the stand-in module, which writes the
# page data it receives to the output unchanged. Both outputs must be the
# same bytes, and each of gs's two opens must end with Quit to its module.
# Usage: gs-module-mode.sh <direct driver> <stand-in driver> <document> <work dir>
set -eu
direct=$1
standin=$2
doc=$3
work=$4

command -v gs >/dev/null || { echo "gs not installed"; exit 77; }
rm -rf "$work"
mkdir -p "$work"

run() {
  gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=opvp -sDriver="$1" -r600 \
     -sOutputFile="$2" "$doc"
}

run "$direct" "$work/direct.telv"
STANDIN_LOG="$work/rec" run "$standin" "$work/module.telv"

test -s "$work/direct.telv" || { echo "direct output is empty"; exit 1; }
cmp "$work/direct.telv" "$work/module.telv" || { echo "module mode output differs"; exit 1; }

quits=$(grep -c '^quit$' "$work/rec.events" || true)
test "$quits" -eq 2 || { echo "expected 2 Quit commands, saw $quits"; exit 1; }
if grep -q '^eof$' "$work/rec.events"; then
  echo "a module saw its command pipe end without Quit"
  exit 1
fi
big=$(awk '$1 == "data" && $2 > 4096' "$work/rec.events")
test -z "$big" || { echo "chunk larger than 4096 bytes: $big"; exit 1; }
echo "ok"
