#!/bin/bash
# Prints through a private cupsd (private-cupsd.sh): one queue per PPD of
# ours on a file: device, our filter, driver and job module. Each job's
# output is decoded with telvdump and checked for the settings it was
# submitted with and for every page of the document.
#
# cups-spool-test.sh --run DIR --filter F --driver D --module M --telvdump T
#                    --ppd-dir P --document DOC
#
# Exit status 0 passed, 1 failed, 77 skipped (not run as root: cupsd checks
# that filters are root's and the job module must be set-user-id root).
set -u

while [ $# -gt 1 ]; do
  case "$1" in
    --run) RUN=$2 ;;
    --filter) FILTER=$2 ;;
    --driver) DRIVER=$2 ;;
    --module) MODULE=$2 ;;
    --telvdump) TELVDUMP=$2 ;;
    --ppd-dir) PPD_DIR=$2 ;;
    --document) DOCUMENT=$2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
  shift 2
done
TESTPAGE_PDF=/usr/share/cups/data/default-testpage.pdf

. "$(dirname "$0")/private-cupsd.sh"
for tool in cupstestppd gs pdftops pdfinfo base64; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
pcups_setup --run "$RUN" --filter "$FILTER" --driver "$DRIVER" --module "$MODULE" --ppd-dir "$PPD_DIR"
pcups_start

# The PPDs conform, filter included, with our filter in the server's folder.
if report=$(CUPS_SERVERBIN="$PCUPS_RUN/serverbin" cupstestppd "$PPD_DIR"/*.ppd 2>&1); then
  echo "ok: cupstestppd passes both PPDs with the filter in place"
else
  fail "cupstestppd: $report"
fi

# One queue per PPD, chosen as an administrator does (lpadmin -m with the
# name lpinfo -m lists) or given as a file (-P); a failing job must not stop
# the queue for the next one.
MODELS=$(lpinfo -m 2>&1)
expect "lpinfo -m lists the office printer" "$MODELS" "^telv/morvek-lx4220.ppd Morvek LX-4220 TELV"
expect "lpinfo -m lists the MFP" "$MODELS" "^telv/morvek-cx5580.ppd Morvek CX-5580 TELV"
pcups_add_queue office -m telv/morvek-lx4220.ppd
pcups_add_queue mfp -P "$PPD_DIR/morvek-cx5580.ppd"

# Accounting and secured print for the queue mfp: department accounting is
# on; alice's department and PIN are in her account file, and another user
# has a different department, which alice's jobs must never be charged to.
printf '<mfp>ON</mfp>\n' >"$PCUPS_RUN/account/status"
{
  printf '<mfp>\n'
  printf 's_id=%s\n' "$(printf %s alice | base64)"
  printf 's_password=%s\n' "$(printf %s 2468 | base64)"
  printf 'id=1234567\npassword=7654321\n'
  printf '</mfp>\n'
} >"$PCUPS_RUN/account/alice.conf"
printf '<mfp>\nid=2222222\npassword=1111111\n</mfp>\n' >"$PCUPS_RUN/account/someoneelse.conf"
chmod 0600 "$PCUPS_RUN/account"/*

# pages_of <document>: number of pages Ghostscript renders.
pages_of() {
  case "$1" in
    *.pdf) pdfinfo "$1" | sed -n 's/^Pages: *//p' ;;
    *) gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox "$1" 2>&1 | grep -c HiResBoundingBox ;;
  esac
}

# check_envelope <what> <file> <pages> <envelopes>: a complete envelope
# (or one per copy) that carries every page of the document.
check_envelope() {
  local summary
  if ! summary=$("$TELVDUMP" --summary "$2" 2>&1); then
    fail "$1: telvdump cannot decode the output: $(printf '%s\n' "$summary" | tail -1)"
    return 1
  fi
  SUMMARY=$summary
  expect "$1: output is a job envelope" "$summary" "^format envelope$"
  expect "$1: $4 complete envelope(s)" "$summary" "^envelopes $4$"
  expect_not "$1: no incomplete envelope" "$summary" "complete=no"
  expect "$1: every page of the document ($3)" "$summary" "^pages $3$"
  ATTRS=$("$TELVDUMP" --attrs "$2" 2>&1)
}

# --------------------------------------------------------------- the jobs --
DOC_PAGES=$(pages_of "$DOCUMENT")
PDF_PAGES=$(pages_of "$TESTPAGE_PDF")

echo "== office: our document, 2 copies, long-edge duplex ($(date +%T))"
# Toner saving as the queue's stored default (lpadmin writes it into the
# queue's PPD); the job itself does not ask for it.
lpadmin -p office -o QXTonerSaving=True || fail "lpadmin -o QXTonerSaving=True"
pcups_submit office alice -n 2 -o sides=two-sided-long-edge -t "Quarterly report" "$DOCUMENT"
if [ "$JOB_STATE" = completed ]; then
  check_envelope "office" "$PCUPS_RUN/out/job$JOB_ID.telv" "$DOC_PAGES" 1
  expect "office: duplex (attribute 2015 = 2)" "$ATTRS" "^attr page 2015 02$"
  expect "office: the device makes 2 copies (attribute 2007)" "$ATTRS" "^attr (page|doc) 2007 0002$"
  expect "office: toner saving from the queue default (attribute 2138 = 2)" "$ATTRS" \
    "^attr page 2138 02$"
  expect "office: set-up in 600 dpi, A4, duplex" "$SUMMARY" "^setup 1 .*resolution=600 .*paper=A4 .*duplex=on"
  expect "office: document name" "$(pcups_job_log)" "QXDocName=Quarterly report"
  expect "office: a PAGE line per page, 2 copies each" "$(pcups_job_log)" "PAGE: $DOC_PAGES 2"
  OFFICE_JOB=$JOB_ID
else
  fail "office job $JOB_ID ended $JOB_STATE"
fi

echo "== $(date +%T) mfp: the CUPS test page (PDF), 2 collated copies, mono, stapled"
pcups_submit mfp alice -n 2 -o print-color-mode=monochrome -o finishings=4 -o collate=true "$TESTPAGE_PDF"
if [ "$JOB_STATE" = completed ]; then
  check_envelope "mfp" "$PCUPS_RUN/out/job$JOB_ID.telv" "$PDF_PAGES" 2
  expect "mfp: the module collated the copies" "$SUMMARY" "^identical_copies yes$"
  expect "mfp: mono (attribute 2104 = 2)" "$ATTRS" "^attr page 2104 02$"
  expect "mfp: gray set-up" "$SUMMARY" "^setup 1 .*color=(gray|mono)"
  expect "mfp: staple top left (attribute 2010 entry 0c 66 00ca)" "$ATTRS" "^attr doc 2010 ([0-9a-f]{2})([0-9a-f]{8})*0c6600ca"
  expect "mfp: device name from the PPD" "$ATTRS" "^devinfo Device_Name CX-5580$"
  MFP_JOB=$JOB_ID
else
  fail "mfp job $JOB_ID ended $JOB_STATE"
fi

echo "== $(date +%T) mfp: secured print with the PIN from alice's account file"
pcups_submit mfp alice -o QXJobExecMode=secured "$DOCUMENT"
if [ "$JOB_STATE" = completed ]; then
  check_envelope "secured" "$PCUPS_RUN/out/job$JOB_ID.telv" "$DOC_PAGES" 1
  expect "secured: secured job kind (attribute 13 = 6)" "$ATTRS" "^attr joblist 13 06$"
  expect "secured: PIN 2468 (attribute 19)" "$ATTRS" "^attr joblist 19 0432343638$"
else
  fail "secured job $JOB_ID ended $JOB_STATE"
fi

echo "== $(date +%T) mfp: a job that names another user is charged to the submitter"
pcups_submit mfp alice -o QXJobUser=someoneelse "$DOCUMENT"
if [ "$JOB_STATE" = completed ]; then
  check_envelope "accounting" "$PCUPS_RUN/out/job$JOB_ID.telv" "$DOC_PAGES" 1
  expect "accounting: alice's department 1234567" "$SUMMARY" \
    "^header dept=$(printf '0x%08x' 1234567) password=$(printf '0x%08x' 7654321)"
  expect_not "accounting: not someoneelse's department" "$SUMMARY" "$(printf '0x%08x' 2222222)"
  expect "accounting: the filter ignored the option" "$(pcups_job_log)" "Ignoring the job option QXJobUser"
else
  fail "accounting job $JOB_ID ended $JOB_STATE"
fi

echo "== $(date +%T) office: options that the PPD's constraints forbid are refused"
pcups_submit office alice -o MediaType=OHP -o sides=two-sided-long-edge "$DOCUMENT"
if [ "$JOB_STATE" = aborted ]; then
  echo "ok: the job was refused"
  expect "refusal: a clear error line" "$(pcups_job_log)" "cannot be used together.*(Duplex=DuplexNoTumble.*MediaType=OHP|MediaType=OHP.*Duplex=DuplexNoTumble)"
else
  fail "the forbidden combination ended $JOB_STATE"
fi

echo "== page_log counts the pages ($(date +%T))"
PAGE_LOG=$(cat "$PCUPS_RUN/logs/page_log" 2>/dev/null)
if [ -n "${OFFICE_JOB:-}" ]; then
  expect "page_log: office job, $DOC_PAGES pages x 2 copies" "$PAGE_LOG" \
    "^office alice $OFFICE_JOB .* total $((DOC_PAGES * 2)) "
fi
if [ -n "${MFP_JOB:-}" ]; then
  expect "page_log: mfp job, $PDF_PAGES page x 2 copies" "$PAGE_LOG" \
    "^mfp alice $MFP_JOB .* total $((PDF_PAGES * 2)) "
fi

echo "== no sanitizer reports from the filter, Ghostscript, the driver or the module"
expect_not "error_log is free of sanitizer reports" "$(cat "$PCUPS_RUN/logs/error_log")" \
  "(AddressSanitizer|LeakSanitizer|runtime error:)"

if [ "$FAILURES" -ne 0 ]; then
  pcups_show_logs
  echo "---- page_log ----"
  printf '%s\n' "$PAGE_LOG"
  echo "$FAILURES check(s) failed"
  exit 1
fi
echo "all checks passed"
exit 0
