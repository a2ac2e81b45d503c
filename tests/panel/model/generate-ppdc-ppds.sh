#!/bin/bash
# Generates PPD files from the driver description files that Debian ships
# (cups-common, cups-filters, printer-driver-splix, printer-driver-c2esp)
# into OUT, one folder per .drv file. Exit 77 when ppdc or the files are
# missing. Usage: generate-ppdc-ppds.sh OUT
set -u
out=$1
command -v ppdc >/dev/null 2>&1 || { echo "SKIP: ppdc is not installed"; exit 77; }
shopt -s nullglob
drvs=(/usr/share/cups/drv/*.drv)
[ ${#drvs[@]} -gt 0 ] || { echo "SKIP: no .drv files in /usr/share/cups/drv"; exit 77; }
rm -rf "$out"
mkdir -p "$out"
for drv in "${drvs[@]}"; do
  name=$(basename "$drv" .drv)
  if ! ppdc -d "$out/$name" "$drv" >/dev/null 2>"$out/$name.log"; then
    echo "FAIL: ppdc $drv"
    cat "$out/$name.log"
    exit 1
  fi
done
echo "generated $(find "$out" -name '*.ppd' | wc -l) PPD files"
