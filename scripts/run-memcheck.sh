#!/bin/sh
# Runs Ghostscript + driver + job module under valgrind memcheck on our sample,
# the CUPS test page and five pages of text (the glyph path: every glyph is an
# image command) from the benchmark corpus (module-side collation and the device information
# block switched on, so that every module path runs) and reports every error
# or leak whose stack passes through our code. Ghostscript's and awk's own
# reports are listed separately and do not fail the run.
#   scripts/run-memcheck.sh [BUILD_DIR]      (default: build)
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
sh "$top/scripts/setup-debian.sh" >/dev/null
cmake -S "$top" -B "$build" >/dev/null
cmake --build "$build" -j2 --target morvektelvr_buildtree qxpkmoduletelvr >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pdftops /usr/share/cups/data/default-testpage.pdf "$work/testpage.ps"
cp "$top/data/samples/sample.ps" "$work/sample.ps"
python3 "$top/bench/corpus.py" --out "$work" text-5 >/dev/null

for doc in sample testpage text-5; do
  valgrind --trace-children=yes --fullpath-after= --leak-check=full --errors-for-leak-kinds=definite \
    --log-file="$work/$doc.%p.log" \
    gs -q -dSAFER -dBATCH -dNOPAUSE -r300 -sDEVICE=opvp \
      -sDriver="$build/libmorvektelvr_buildtree.so" \
      -sJobInfo="Resolution=300;QXColorMode=color;QXModelMethod2=640;QXCopies=2;Collate=True" \
      -sOutputFile="$work/$doc.prn" "$work/$doc.ps"
done

ours=$(grep -lE "(at|by) .*($top/|morvektelvr|qxpkmoduletelvr)" "$work"/*.log || true)
others=$(grep -lE '== (Invalid|Conditional|Use of|Syscall|Mismatched)|definitely lost in loss' "$work"/*.log || true)
echo "memcheck: $(ls "$work"/*.log | wc -l) processes checked"
for f in $others; do
  case " $ours " in *" $f "*) continue ;; esac
  echo "memcheck: not ours: $(grep -m1 'Command:' "$f" | sed 's/.*Command: //' | cut -c1-60)"
done
if [ -n "$ours" ]; then
  for f in $ours; do cat "$f"; done
  echo "memcheck: FAILED: errors in our code"
  exit 1
fi
echo "memcheck: no error from our code"
