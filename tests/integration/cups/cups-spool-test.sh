#!/bin/bash
# Prints through a private cupsd: a scheduler of its own on a loopback port
# with a temporary configuration, spool, log and account folder, one queue
# per PPD of ours on a file: device, our filter, driver and job module. Each
# job's output is decoded with telvdump and checked for the settings it was
# submitted with and for every page of the document. The scheduler is stopped
# by its pid and the run folder is removed at the end, also on failure.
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

if [ "$(id -u)" != 0 ]; then
  echo "SKIP: the private cupsd test must run as root"
  exit 77
fi
for tool in cupsd cupstestppd lpadmin lpinfo lp lpstat cupsenable gs pdftops pdfinfo python3 base64; do
  command -v "$tool" >/dev/null 2>&1 || PATH=$PATH:/usr/sbin
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

CUPSD_PID=""
FAILURES=0

cleanup() {
  if [ -n "$CUPSD_PID" ] && kill -0 "$CUPSD_PID" 2>/dev/null; then
    kill -TERM "$CUPSD_PID"
    for _ in $(seq 1 50); do
      kill -0 "$CUPSD_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$CUPSD_PID" 2>/dev/null && kill -KILL "$CUPSD_PID"
    wait "$CUPSD_PID" 2>/dev/null
  fi
  CUPSD_PID=""
  rm -rf -- "$RUN"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
  echo "FAIL: $*"
  FAILURES=$((FAILURES + 1))
}

# expect <what> <text> <pattern>: the text holds a line matching the pattern.
expect() {
  if printf '%s\n' "$2" | grep -Eq -- "$3"; then
    echo "ok: $1"
  else
    fail "$1 (no line matching '$3')"
  fi
}

# expect_not <what> <text> <pattern>: no line matches.
expect_not() {
  if printf '%s\n' "$2" | grep -Eq -- "$3"; then
    fail "$1 (unexpected line matching '$3')"
  else
    echo "ok: $1"
  fi
}

show_logs() {
  echo "---- error_log (filter lines) ----"
  grep -E "\[Job [0-9]+\]" "$RUN/logs/error_log" 2>/dev/null |
    grep -E "ERROR|INFO|PAGE|argv|envp\[[0-9]+\]=\"(PPD|PRINTER)|Job attributes|exit|completed|stopped|aborted" | tail -80
}

# ---------------------------------------------------------------- set-up --
# A run that was killed (a test timeout) could not stop its cupsd: stop that
# one, known by the pid it recorded, if it is still that cupsd.
if [ -f "$RUN/cupsd.pid" ]; then
  old_pid=$(cat "$RUN/cupsd.pid")
  if tr '\0' ' ' <"/proc/$old_pid/cmdline" 2>/dev/null | grep -qF "cupsd -f -c $RUN/conf/cupsd.conf"; then
    kill -TERM "$old_pid"
    sleep 1
  fi
fi
rm -rf -- "$RUN"
umask 022
mkdir -p "$RUN"/{conf/ppd,spool/tmp,logs,cache,state,serverbin/filter,bin,lib,account,out,home} || exit 1
chmod 0755 "$RUN" "$RUN"/*
chmod 0700 "$RUN/account"
chmod 1777 "$RUN/spool/tmp"
# The file: device is opened by the job's processes, which run as lp.
chown lp "$RUN/out"

# Programs as installed: the module set-user-id root, filters owned by root
# in folders only root may write.
install -m 4755 -o root "$MODULE" "$RUN/bin/qxpkmoduletelvr" || exit 1
install -m 0644 -o root "$DRIVER" "$RUN/lib/libmorvektelvr.so" || exit 1
install -m 0755 -o root "$FILTER" "$RUN/serverbin/filter/pstotelv" || exit 1
for f in /usr/lib/cups/filter/*; do
  [ -e "$RUN/serverbin/filter/$(basename "$f")" ] || ln -s "$f" "$RUN/serverbin/filter/"
done
for d in backend daemon cgi-bin monitor notifier; do
  [ -d "/usr/lib/cups/$d" ] && ln -s "/usr/lib/cups/$d" "$RUN/serverbin/$d"
done

# The data folder: the system's, with our PPD folder as model/telv, so that
# cups-driverd lists our PPDs as it does when they are installed in
# /usr/share/ppd/telv, and lpadmin -m finds them by the same names.
mkdir -p "$RUN/data/model"
for f in /usr/share/cups/*; do
  [ "$(basename "$f")" = model ] || ln -s "$f" "$RUN/data/"
done
for f in /usr/share/cups/model/*; do
  [ -e "$f" ] && ln -s "$f" "$RUN/data/model/"
done
ln -s "$PPD_DIR" "$RUN/data/model/telv"

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$RUN/conf/cupsd.conf" <<EOF
Listen 127.0.0.1:$PORT
Listen $RUN/cups.sock
LogLevel debug
MaxLogSize 0
WebInterface No
Browsing Off
BrowseLocalProtocols none
DefaultAuthType None
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow 127.0.0.1
  Allow @LOCAL
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$RUN/conf/cups-files.conf" <<EOF
ServerRoot $RUN/conf
ServerBin $RUN/serverbin
DataDir $RUN/data
RequestRoot $RUN/spool
TempDir $RUN/spool/tmp
CacheDir $RUN/cache
StateDir $RUN/state
AccessLog $RUN/logs/access_log
ErrorLog $RUN/logs/error_log
PageLog $RUN/logs/page_log
Printcap $RUN/printcap
FileDevice Yes
User lp
Group lp
SystemGroup root
EOF

export CUPS_SERVER="$RUN/cups.sock"
export CUPS_SERVERROOT="$RUN/conf"
export CUPS_STATEDIR="$RUN/state"
export HOME="$RUN/home"
unset PRINTER LPDEST

cupsd -f -c "$RUN/conf/cupsd.conf" -s "$RUN/conf/cups-files.conf" &
CUPSD_PID=$!
echo "$CUPSD_PID" >"$RUN/cupsd.pid"
ready=no
for _ in $(seq 1 100); do
  if lpstat -r 2>/dev/null | grep -q "is running"; then
    ready=yes
    break
  fi
  kill -0 "$CUPSD_PID" 2>/dev/null || break
  sleep 0.2
done
if [ "$ready" != yes ]; then
  echo "FAIL: the private cupsd did not start"
  cat "$RUN/logs/error_log" 2>/dev/null | tail -30
  exit 1
fi
echo "ok: private cupsd (pid $CUPSD_PID) on 127.0.0.1:$PORT"

# The PPDs conform, filter included, with our filter in the server's folder.
if report=$(CUPS_SERVERBIN="$RUN/serverbin" cupstestppd "$PPD_DIR"/*.ppd 2>&1); then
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
add_queue() {
  if ! lpadmin -p "$1" -E -v "file://$RUN/out/$1.telv" "$2" "$3" \
      -o printer-error-policy=abort-job; then
    echo "FAIL: lpadmin for $1"
    exit 1
  fi
  cupsenable "$1"
}
add_queue office -m telv/morvek-lx4220.ppd
add_queue mfp -P "$PPD_DIR/morvek-cx5580.ppd"

# Accounting and secured print for the queue mfp: department accounting is
# on; alice's department and PIN are in her account file, and another user
# has a different department, which alice's jobs must never be charged to.
printf '<mfp>ON</mfp>\n' >"$RUN/account/status"
{
  printf '<mfp>\n'
  printf 's_id=%s\n' "$(printf %s alice | base64)"
  printf 's_password=%s\n' "$(printf %s 2468 | base64)"
  printf 'id=1234567\npassword=7654321\n'
  printf '</mfp>\n'
} >"$RUN/account/alice.conf"
printf '<mfp>\nid=2222222\npassword=1111111\n</mfp>\n' >"$RUN/account/someoneelse.conf"
chmod 0600 "$RUN/account"/*

# submit <queue> <user> <lp arguments...>: prints, waits for the job to end,
# and keeps its output as $RUN/out/job<id>.telv. Sets JOB_ID and JOB_STATE.
JOB_ID=""
JOB_STATE=""
submit() {
  local queue=$1 user=$2
  shift 2
  local reply
  reply=$(lp -d "$queue" -U "$user" "$@" 2>&1)
  JOB_ID=$(printf '%s\n' "$reply" | sed -n 's/^request id is [^ ]*-\([0-9]*\) .*/\1/p')
  JOB_STATE=""
  if [ -z "$JOB_ID" ]; then
    fail "lp $*: $reply"
    return 1
  fi
  for _ in $(seq 1 600); do
    if grep -q "\[Job $JOB_ID\] Job completed" "$RUN/logs/error_log"; then
      JOB_STATE=completed
    elif grep -Eq "\[Job $JOB_ID\] (Job stopped|Job aborted|Aborting job|Job canceled)" \
        "$RUN/logs/error_log"; then
      JOB_STATE=aborted
    fi
    [ -n "$JOB_STATE" ] && break
    sleep 0.2
  done
  [ -n "$JOB_STATE" ] || JOB_STATE=timeout
  cp "$RUN/out/$queue.telv" "$RUN/out/job$JOB_ID.telv" 2>/dev/null
  return 0
}

job_log() { grep -F "[Job $JOB_ID]" "$RUN/logs/error_log"; }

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
submit office alice -n 2 -o sides=two-sided-long-edge -t "Quarterly report" "$DOCUMENT"
if [ "$JOB_STATE" = completed ]; then
  check_envelope "office" "$RUN/out/job$JOB_ID.telv" "$DOC_PAGES" 1
  expect "office: duplex (attribute 2015 = 2)" "$ATTRS" "^attr page 2015 02$"
  expect "office: the device makes 2 copies (attribute 2007)" "$ATTRS" "^attr (page|doc) 2007 0002$"
  expect "office: toner saving from the queue default (attribute 2138 = 2)" "$ATTRS" \
    "^attr page 2138 02$"
  expect "office: set-up in 600 dpi, A4, duplex" "$SUMMARY" "^setup 1 .*resolution=600 .*paper=A4 .*duplex=on"
  expect "office: document name" "$(job_log)" "QXDocName=Quarterly report"
  expect "office: a PAGE line per page, 2 copies each" "$(job_log)" "PAGE: $DOC_PAGES 2"
  OFFICE_JOB=$JOB_ID
else
  fail "office job $JOB_ID ended $JOB_STATE"
fi

echo "== $(date +%T) mfp: the CUPS test page (PDF), 2 collated copies, mono, stapled"
submit mfp alice -n 2 -o print-color-mode=monochrome -o finishings=4 -o collate=true "$TESTPAGE_PDF"
if [ "$JOB_STATE" = completed ]; then
  check_envelope "mfp" "$RUN/out/job$JOB_ID.telv" "$PDF_PAGES" 2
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
submit mfp alice -o QXJobExecMode=secured "$DOCUMENT"
if [ "$JOB_STATE" = completed ]; then
  check_envelope "secured" "$RUN/out/job$JOB_ID.telv" "$DOC_PAGES" 1
  expect "secured: secured job kind (attribute 13 = 6)" "$ATTRS" "^attr joblist 13 06$"
  expect "secured: PIN 2468 (attribute 19)" "$ATTRS" "^attr joblist 19 0432343638$"
else
  fail "secured job $JOB_ID ended $JOB_STATE"
fi

echo "== $(date +%T) mfp: a job that names another user is charged to the submitter"
submit mfp alice -o QXJobUser=someoneelse "$DOCUMENT"
if [ "$JOB_STATE" = completed ]; then
  check_envelope "accounting" "$RUN/out/job$JOB_ID.telv" "$DOC_PAGES" 1
  expect "accounting: alice's department 1234567" "$SUMMARY" \
    "^header dept=$(printf '0x%08x' 1234567) password=$(printf '0x%08x' 7654321)"
  expect_not "accounting: not someoneelse's department" "$SUMMARY" "$(printf '0x%08x' 2222222)"
  expect "accounting: the filter ignored the option" "$(job_log)" "Ignoring the job option QXJobUser"
else
  fail "accounting job $JOB_ID ended $JOB_STATE"
fi

echo "== $(date +%T) office: options that the PPD's constraints forbid are refused"
submit office alice -o MediaType=OHP -o sides=two-sided-long-edge "$DOCUMENT"
if [ "$JOB_STATE" = aborted ]; then
  echo "ok: the job was refused"
  expect "refusal: a clear error line" "$(job_log)" "cannot be used together.*(Duplex=DuplexNoTumble.*MediaType=OHP|MediaType=OHP.*Duplex=DuplexNoTumble)"
else
  fail "the forbidden combination ended $JOB_STATE"
fi

echo "== $(date +%T) office: images go whole, unless the queue's default says off"
# A 24-bit image at half an inch: whole, it is one streamed image of its own
# 16 x 16 pixels; scaled by gs, it is strips at 600 dpi.
printf '%%!PS\n72 72 translate 36 36 scale 16 16 8 [16 0 0 16 0 0] {(0123456789abcdef)} false 3 colorimage showpage\n' \
  >"$RUN/image.ps"
submit office alice "$RUN/image.ps"
if [ "$JOB_STATE" = completed ]; then
  check_envelope "image" "$RUN/out/job$JOB_ID.telv" 1 1
  expect "image: passed whole" "$SUMMARY" "^image 1 .*kind=bands depth=24 rows=16 columns=16 .*last=yes"
fi
lpadmin -p office -o fast-image-default=off || fail "lpadmin -o fast-image-default=off"
submit office alice "$RUN/image.ps"
if [ "$JOB_STATE" = completed ]; then
  check_envelope "image, off" "$RUN/out/job$JOB_ID.telv" 1 1
  expect_not "image, off: scaled by gs" "$SUMMARY" "kind=bands"
else
  fail "image job $JOB_ID ended $JOB_STATE"
fi

echo "== page_log counts the pages ($(date +%T))"
PAGE_LOG=$(cat "$RUN/logs/page_log" 2>/dev/null)
if [ -n "${OFFICE_JOB:-}" ]; then
  expect "page_log: office job, $DOC_PAGES pages x 2 copies" "$PAGE_LOG" \
    "^office alice $OFFICE_JOB .* total $((DOC_PAGES * 2)) "
fi
if [ -n "${MFP_JOB:-}" ]; then
  expect "page_log: mfp job, $PDF_PAGES page x 2 copies" "$PAGE_LOG" \
    "^mfp alice $MFP_JOB .* total $((PDF_PAGES * 2)) "
fi

echo "== no sanitizer reports from the filter, Ghostscript, the driver or the module"
expect_not "error_log is free of sanitizer reports" "$(cat "$RUN/logs/error_log")" \
  "(AddressSanitizer|LeakSanitizer|runtime error:)"

if [ "$FAILURES" -ne 0 ]; then
  show_logs
  echo "---- page_log ----"
  printf '%s\n' "$PAGE_LOG"
  echo "$FAILURES check(s) failed"
  exit 1
fi
echo "all checks passed"
exit 0
