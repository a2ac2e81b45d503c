#!/bin/sh
# Renders the bundled sample document through Ghostscript's opvp device,
# libmorvektelvr and the job module into a TELV job (the job envelope around
# the TELV page data), draws its pages with telvview as PNG files beside it
# (out/sample-page-1.png, ...) and prints a short telvdump summary. Sets up a
# fresh Debian 12 machine and builds what is missing first.
#
# usage: scripts/render-sample.sh [OUTPUT]        (default: out/sample.telv)
# settings (environment): BUILD_DIR (build), RESOLUTION (600),
#   COLOR_MODE (color or mono), PAGE_SIZE (A4), ORIENTATION (portrait),
#   INPUT (data/samples/sample.ps), VIEW_RESOLUTION (150, of the PNG pages),
#   DETAIL (short; full: the whole telvdump summary with a line per image
#   and per command kind; commands: telvdump's listing of every command),
#   FAST_IMAGE (All, or off: gs scales images)
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
resolution=${RESOLUTION:-600}
color_mode=${COLOR_MODE:-color}
page_size=${PAGE_SIZE:-A4}
orientation=${ORIENTATION:-portrait}
input=${INPUT:-$top/data/samples/sample.ps}
output=${1:-$top/out/sample.telv}
fast_image=${FAST_IMAGE:-All}
view_resolution=${VIEW_RESOLUTION:-150}
detail=${DETAIL:-short}

case $resolution in
  ''|*[!0-9]*) echo "render-sample: RESOLUTION must be a number of dots per inch" >&2; exit 2 ;;
esac
case $fast_image in
  off) fast_image_arg= ;;
  NoCTM|NoRotate|RightAngle|ReverseAngle|All) fast_image_arg=-sFastImage=$fast_image ;;
  *) echo "render-sample: FAST_IMAGE must be off or a gs FastImage mode" >&2; exit 2 ;;
esac
case $view_resolution in
  ''|*[!0-9]*) echo "render-sample: VIEW_RESOLUTION must be a number of dots per inch" >&2; exit 2 ;;
esac
case $detail in
  short|full|commands) ;;
  *) echo "render-sample: DETAIL must be short, full or commands" >&2; exit 2 ;;
esac
case $color_mode in
  color|mono) ;;
  *) echo "render-sample: COLOR_MODE must be color or mono" >&2; exit 2 ;;
esac

sh "$top/scripts/setup-debian.sh" >/dev/null
# This driver starts the job module built beside it (the installed one starts
# /usr/bin/qxpkmoduletelvr).
driver=$build/libmorvektelvr_buildtree.so
telvdump=$build/tools/telvdump/telvdump
telvview=$build/tools/telvview/telvview
cmake -S "$top" -B "$build" >/dev/null
cmake --build "$build" -j2 --target morvektelvr_buildtree qxpkmoduletelvr telvdump telvview >/dev/null

mkdir -p "$(dirname "$output")"
# Ghostscript draws in device pixels of its own resolution, so -r must equal
# the job's Resolution. SAFER stays on: the input is a document.
# QXModelMethod2=512 asks the module for the device information block.
# FastImage hands images to the driver with their own pixels, as the CUPS
# filter does.
# shellcheck disable=SC2086 # an empty mode is no argument at all
gs -q -dSAFER -dBATCH -dNOPAUSE -r"$resolution" -sDEVICE=opvp -sDriver="$driver" $fast_image_arg \
  -sJobInfo="PageSize=$page_size;Resolution=$resolution;Orientation=$orientation;QXColorMode=$color_mode;QXModelMethod2=512" \
  -sOutputFile="$output" -- "$input"

echo "render-sample: wrote $output"
pages=${output%.telv}-page-%d.png
rm -f "${output%.telv}"-page-*.png
"$telvview" "$output" -r "$view_resolution" -o "$pages"
echo "render-sample: pages as the printer would print them, at $view_resolution dpi:"
ls "${output%.telv}"-page-*.png | sort -V | sed 's/^/  /'
case $detail in
  full) "$telvdump" --summary "$output" ;;
  commands) "$telvdump" "$output" ;;
  # One screen: the per-packet, per-attribute, per-image and per-command
  # lines are left out (DETAIL=full shows them).
  *) "$telvdump" --summary "$output" |
       grep -v -e '^image ' -e '^count ' -e '^packets ' -e '^attr' -e '^devinfo ' -e '^setting ' ;;
esac
