#!/bin/bash
# The paper a job asks for reaches the printer: prints through a private
# cupsd (private-cupsd.sh) on one queue per PPD of ours, every PageSize
# choice of the PPD, in portrait and landscape, from PostScript and from PDF,
# and a job whose pages mix A4 and A3. For every job the envelope's attribute
# 2029, the set-up of every page and the chosen paper must agree, with one
# set-up per change of paper (paper-checks.sh).
#
# cups-paper-test.sh --run DIR --filter F --driver D --module M --telvdump T
#                    --ppd-dir P
#
# Exit status 0 passed, 1 failed, 77 skipped (not run as root, or a program
# of CUPS, Ghostscript or poppler missing).
set -u

. "$(dirname "$0")/private-cupsd.sh"
pcups_test_arguments "$@"
. "$(dirname "$0")/paper-checks.sh"
for tool in gs pdftops; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
pcups_setup --run "$RUN" --filter "$FILTER" --driver "$DRIVER" --module "$MODULE" --ppd-dir "$PPD_DIR"
pcups_start
pcups_add_queue office -m telv/morvek-lx4220.ppd
pcups_add_queue mfp -m telv/morvek-cx5580.ppd

# ------------------------------------------------------------ documents --
DOCS=$PCUPS_RUN/docs
mkdir -p "$DOCS"

# Two pages that leave the paper to the queue: the print system puts the
# queue's PageSize code in front of them. The drawing reaches the corners of
# the smallest paper, so a wrong paper would cut it.
cat >"$DOCS/plain.ps" <<'EOF'
%!PS-Adobe-3.0
%%Pages: 2
%%EndComments
%%BeginProlog
/page { /Helvetica findfont 24 scalefont setfont 72 700 moveto show
        newpath 36 36 moveto 384 36 lineto 384 559 lineto 36 559 lineto closepath stroke } def
%%EndProlog
%%Page: 1 1
(First page) page showpage
%%Page: 2 2
(Second page) page showpage
%%EOF
EOF

# The same pages as a PDF on A4; the print system fits them to the paper.
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sPAPERSIZE=a4 \
  -sOutputFile="$DOCS/plain.pdf" "$DOCS/plain.ps" || fail "cannot make the PDF document"

# paged_ps <file> <width height>...: a page per size, each choosing its own
# paper with setpagedevice in its page set-up.
paged_ps() {
  local file=$1 n=0 size
  shift
  {
    printf '%%!PS-Adobe-3.0\n%%%%Pages: %d\n%%%%EndComments\n' "$#"
    for size in "$@"; do
      n=$((n + 1))
      printf '%%%%Page: %d %d\n%%%%BeginPageSetup\n' "$n" "$n"
      printf '<< /PageSize [%s] >> setpagedevice\n%%%%EndPageSetup\n' "$size"
      printf '/Helvetica findfont 24 scalefont setfont 72 500 moveto (Page %d) show showpage\n' "$n"
    done
    printf '%%%%EOF\n'
  } >"$file"
}
paged_ps "$DOCS/mixed.ps" "595 842" "842 1191" "842 1191" "595 842"  # A4 A3 A3 A4
paged_ps "$DOCS/turned.ps" "842 595" "595 842"                        # A4 turned, A4

# submit_and_decode <what> <queue> <lp arguments...>: prints and decodes the
# output into SUMMARY and ATTRS; false when the job did not complete.
submit_and_decode() {
  local what=$1 queue=$2
  shift 2
  pcups_submit "$queue" alice "$@"
  if [ "$JOB_STATE" != completed ]; then
    fail "$what: job $JOB_ID ended $JOB_STATE"
    return 1
  fi
  local out=$PCUPS_RUN/out/job$JOB_ID.telv
  if ! SUMMARY=$("$TELVDUMP" --summary "$out" 2>&1); then
    fail "$what: telvdump cannot decode the output"
    return 1
  fi
  ATTRS=$("$TELVDUMP" --attrs "$out" 2>&1)
  expect_not "$what: complete envelope" "$SUMMARY" "complete=no"
  return 0
}

# ----------------------------------------------- every choice of each PPD --
# -o landscape turns the drawing on the paper; the paper is fed as in
# portrait, so the set-ups stay portrait.
for queue_ppd in office=morvek-lx4220.ppd mfp=morvek-cx5580.ppd; do
  queue=${queue_ppd%%=*}
  ppd=$PPD_DIR/${queue_ppd#*=}
  choices=$(sed -n 's/^\*PageSize \([^/:]*\).*/\1/p' "$ppd")
  [ -n "$choices" ] || fail "$queue: no PageSize choices found in $ppd"
  echo "== $(date +%T) $queue: $(printf '%s ' $choices)"
  for paper in $choices; do
    for doc in plain.ps plain.pdf; do
      for turn in portrait landscape; do
        what="$queue $paper $doc $turn"
        args=(-o "PageSize=$paper")
        [ "$turn" = landscape ] && args+=(-o landscape)
        if submit_and_decode "$what" "$queue" "${args[@]}" "$DOCS/$doc"; then
          check_paper "$what" "$SUMMARY" "$ATTRS" portrait "$paper" "$paper"
        fi
      done
    done
  done
done

# ------------------------------------------------------- mixed papers --
# Sent as print-ready PostScript, the pages keep the paper they choose; the
# queue's paper only opens the job.
echo "== $(date +%T) pages of A4 and A3 in one job"
READY=(-o document-format=application/vnd.cups-postscript)
for queue_paper in office=A4 mfp=A4 mfp=A3; do
  queue=${queue_paper%%=*}
  what="$queue mixed A4/A3, queue paper ${queue_paper#*=}"
  if submit_and_decode "$what" "$queue" "${READY[@]}" -o "PageSize=${queue_paper#*=}" \
      "$DOCS/mixed.ps"; then
    check_paper "$what" "$SUMMARY" "$ATTRS" portrait A4 A3 A3 A4
  fi
done
# A page turned to landscape keeps its orientation in its set-up; the paper
# stays that of the page.
if submit_and_decode "office landscape page" office "${READY[@]}" -o PageSize=A4 \
    "$DOCS/turned.ps"; then
  check_paper "office landscape page" "$SUMMARY" "$ATTRS" portrait A4/landscape A4/portrait
fi
# Typed by the print system, the document goes the PDF way, where every page
# is fitted onto the queue's paper: then every set-up names that paper.
if submit_and_decode "mfp mixed fitted to A3" mfp -o PageSize=A3 "$DOCS/mixed.ps"; then
  check_paper "mfp mixed fitted to A3" "$SUMMARY" "$ATTRS" portrait A3 A3 A3 A3
fi

expect_not "error_log is free of sanitizer reports" "$(cat "$PCUPS_RUN/logs/error_log")" \
  "(AddressSanitizer|LeakSanitizer|runtime error:)"

pcups_finish
