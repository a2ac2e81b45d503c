#!/bin/bash
# Whose account a job prints on, through a private cupsd with the stock
# operation policies (private-cupsd.sh, PCUPS_POLICY=stock), our filter,
# driver and set-user-id job module, and an account folder installed as the
# settings panel expects it (root's, mode 1733).
#
# Local users submit through the scheduler's socket as themselves: daemon
# (the submitter) and bin (the user whose credentials daemon must never
# get). The queue "secure" authenticates its users (printer-op-policy
# authenticated); the queue "open" keeps the stock default policy, which
# believes any name a client claims.
#
# cups-identity-test.sh --run DIR --filter F --driver D --module M
#                       --telvdump T --ppd-dir P --document DOC
#
# Exit status 0 passed, 1 failed, 77 skipped (not root, or a tool missing).
set -u


export PCUPS_POLICY=stock
. "$(dirname "$0")/private-cupsd.sh"
pcups_test_arguments "$@"
for tool in gs setpriv base64; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
for user in daemon bin; do
  if ! id -u "$user" >/dev/null 2>&1; then
    echo "SKIP: no local user $user"
    exit 77
  fi
done
pcups_setup --run "$RUN" --filter "$FILTER" --driver "$DRIVER" --module "$MODULE" --ppd-dir "$PPD_DIR"
pcups_start
pcups_add_queue secure -P "$PPD_DIR/morvek-cx5580.ppd"
lpadmin -p secure -o printer-op-policy=authenticated || fail "lpadmin -o printer-op-policy"
pcups_add_queue open -P "$PPD_DIR/morvek-cx5580.ppd"

# Both queues charge every job to a department. daemon and bin each have a
# department and a secured-print PIN of their own.
ACCOUNT=$PCUPS_RUN/account
chmod 1733 "$ACCOUNT"
printf '<secure>ON</secure>\n<open>ON</open>\n' >"$ACCOUNT/status"
chmod 0644 "$ACCOUNT/status"
# account_file <user> <department> <password> <PIN>
account_file() {
  local queue
  for queue in secure open; do
    printf '<%s>\ns_id=%s\ns_password=%s\nid=%s\npassword=%s\n</%s>\n' "$queue" \
      "$(printf %s "$1" | base64)" "$(printf %s "$4" | base64)" "$2" "$3" "$queue"
  done >"$ACCOUNT/$1.conf"
  chown "$1" "$ACCOUNT/$1.conf"
  chmod 0600 "$ACCOUNT/$1.conf"
}
account_file daemon 1111111 2222222 1357
account_file bin 3333333 4444444 9999
DAEMON_DEPT=$(printf '0x%08x' 1111111)
BIN_DEPT=$(printf '0x%08x' 3333333)
DAEMON_PIN=$(printf 1357 | od -An -tx1 | tr -d ' \n')
BIN_PIN=$(printf 9999 | od -An -tx1 | tr -d ' \n')

# A document that tries to choose the account itself: the Ghostscript device
# parameter that carries the job's attribute string, set from PostScript
# (allowed under SAFER).
CHOOSER=$PCUPS_RUN/home/chooser.ps
cat >"$CHOOSER" <<'PS'
%!PS-Adobe-3.0
% A new page size and resolution, so that a device that restarts its job on
% such a change starts it with the attribute string the document left.
<< /HWResolution [300 300] /PageSize [612 792] /JobInfo (QXJobUser=bin;QXJobExecMode=secured;QXCopies=1) >> setpagedevice
/Helvetica findfont 24 scalefont setfont
72 720 moveto (This document names another user) show
showpage
PS
chmod 0644 "$CHOOSER"

# decode <what>: SUMMARY and ATTRS of the last job's output.
decode() {
  local out=$PCUPS_RUN/out/job$JOB_ID.telv
  if ! SUMMARY=$("$TELVDUMP" --summary "$out" 2>&1); then
    fail "$1: telvdump cannot decode the output"
    SUMMARY=""
  fi
  ATTRS=$("$TELVDUMP" --attrs "$out" 2>&1)
}

# never_bin <what>: nothing of bin's account is in the last job's output.
never_bin() {
  expect_not "$1: not bin's department" "$SUMMARY" "dept=$BIN_DEPT"
  expect_not "$1: not bin's PIN" "$ATTRS" "^attr joblist 19 04$BIN_PIN$"
}

echo "== secure: daemon claims to be bin for a secured job"
pcups_submit_as secure daemon -U bin -o QXJobExecMode=secured "$DOCUMENT"
case "$JOB_STATE" in
  refused)
    expect "claim: the scheduler refused the job" "$LP_REPLY" "Unauthorized|Forbidden|not-authorized"
    ;;
  completed)
    decode claim
    never_bin claim
    expect "claim: charged to daemon" "$SUMMARY" "^header dept=$DAEMON_DEPT"
    ;;
  *) fail "claim: job $JOB_ID ended $JOB_STATE" ;;
esac

echo "== secure: daemon's own secured job carries daemon's credentials"
pcups_submit_as secure daemon -o QXJobExecMode=secured "$DOCUMENT"
if [ "$JOB_STATE" = completed ]; then
  decode own
  expect "own: daemon's department" "$SUMMARY" "^header dept=$DAEMON_DEPT"
  expect "own: secured job kind" "$ATTRS" "^attr joblist 13 06$"
  expect "own: daemon's PIN" "$ATTRS" "^attr joblist 19 04$DAEMON_PIN$"
  expect "own: the filter vouched for daemon" "$(pcups_job_log)" "QXJobUser=daemon"
else
  fail "own: job $JOB_ID ended $JOB_STATE"
fi

echo "== secure: a document of daemon's names bin in its own job settings"
pcups_submit_as secure daemon "$CHOOSER"
if [ "$JOB_STATE" = completed ]; then
  decode document
  never_bin document
  expect_not "document: no PIN of anyone's" "$ATTRS" "^attr joblist 19 "
else
  fail "document: job $JOB_ID ended $JOB_STATE"
fi

echo "== open (stock policy): daemon claims to be bin; nobody is authenticated"
pcups_submit_as open daemon -U bin -o QXJobExecMode=secured "$DOCUMENT"
if [ "$JOB_STATE" = aborted ]; then
  echo "ok: the job was not printed"
  expect "open: a clear error line" "$(pcups_job_log)" \
    "Not printed: .*did not authenticate .{0,2}bin.*printer-op-policy=authenticated"
  expect_not "open: no QXJobUser passed on" "$(pcups_job_log)" "QXJobUser="
else
  fail "open: the unauthenticated job ended $JOB_STATE"
fi
if [ -s "$PCUPS_RUN/out/job$JOB_ID.telv" ]; then
  decode open
  never_bin open
fi

echo "== no sanitizer reports"
expect_not "error_log is free of sanitizer reports" "$(cat "$PCUPS_RUN/logs/error_log")" \
  "(AddressSanitizer|LeakSanitizer|runtime error:)"

pcups_finish
