#!/bin/bash
# A private cupsd for tests: a scheduler of its own on a loopback port with a
# temporary configuration, spool, log, home and account folder below one run
# folder, with our filter, driver and job module installed in it as an
# administrator installs them (the module set-user-id root, filters root's).
# The scheduler is stopped by its pid and the run folder removed at the end,
# also on failure.
#
# Two ways to use it:
#
# 1. Sourced by a test script (bash):
#      . private-cupsd.sh
#      pcups_setup --run DIR [--filter F --driver D --module M] [--ppd-dir P]
#      pcups_start
#      pcups_add_queue NAME -m telv/morvek-lx4220.ppd   (or -P FILE)
#      pcups_submit NAME USER [lp arguments...]         (sets JOB_ID, JOB_STATE)
#    pcups_stop runs on exit. expect/expect_not/fail count FAILURES.
#
# 2. As a wrapper that runs one command while the scheduler runs:
#      private-cupsd.sh --run DIR [--filter F --driver D --module M]
#                       [--ppd-dir P] [--queue NAME=PPD]... [--default NAME]
#                       -- COMMAND [ARGS...]
#    PPD is a file path or a model name such as telv/morvek-cx5580.ppd. The
#    command runs with CUPS_SERVER, CUPS_SERVERROOT, HOME and PCUPS_RUN set
#    (PCUPS_RUN/account is the account folder, PCUPS_RUN/out the queues'
#    file: devices); its exit status is the wrapper's.
#
# Exit status 77 (skipped) when not run as root (cupsd checks that filters
# are root's and the job module must be set-user-id root) or when a program
# of CUPS is missing.

PCUPS_RUN=""
PCUPS_PID=""
PCUPS_PORT=""
PCUPS_FILTER=""
PCUPS_DRIVER=""
PCUPS_MODULE=""
PCUPS_PPD_DIR=""
FAILURES=${FAILURES:-0}
JOB_ID=""
JOB_STATE=""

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

# pcups_require_root_and_tools: exits 77 when the scheduler cannot run here.
pcups_require_root_and_tools() {
  if [ "$(id -u)" != 0 ]; then
    echo "SKIP: the private cupsd must run as root"
    exit 77
  fi
  local tool
  for tool in cupsd lpadmin lpinfo lp lpstat cupsenable lpoptions python3; do
    command -v "$tool" >/dev/null 2>&1 || PATH=$PATH:/usr/sbin
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
}

# pcups_stop: stops the scheduler (by its pid) and removes the run folder.
pcups_stop() {
  if [ -n "$PCUPS_PID" ] && kill -0 "$PCUPS_PID" 2>/dev/null; then
    kill -TERM "$PCUPS_PID"
    for _ in $(seq 1 50); do
      kill -0 "$PCUPS_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$PCUPS_PID" 2>/dev/null && kill -KILL "$PCUPS_PID"
    wait "$PCUPS_PID" 2>/dev/null
  fi
  PCUPS_PID=""
  if [ -n "$PCUPS_RUN" ] && [ -z "${PCUPS_KEEP:-}" ]; then
    rm -rf -- "$PCUPS_RUN"
  fi
}

# pcups_setup --run DIR [--filter F --driver D --module M] [--ppd-dir P]:
# makes the run folder, installs the programs given and writes the
# configuration. The account folder is root's and private (0700).
pcups_setup() {
  while [ $# -gt 1 ]; do
    case "$1" in
      --run) PCUPS_RUN=$2 ;;
      --filter) PCUPS_FILTER=$2 ;;
      --driver) PCUPS_DRIVER=$2 ;;
      --module) PCUPS_MODULE=$2 ;;
      --ppd-dir) PCUPS_PPD_DIR=$2 ;;
      *) echo "pcups_setup: unknown argument $1" >&2; exit 2 ;;
    esac
    shift 2
  done
  if [ -z "$PCUPS_RUN" ]; then
    echo "pcups_setup: --run is required" >&2
    exit 2
  fi
  pcups_require_root_and_tools
  trap pcups_stop EXIT
  trap 'exit 1' INT TERM

  # A run that was killed (a test timeout) could not stop its cupsd: stop
  # that one, known by the pid it recorded, if it is still that cupsd.
  local old_pid
  if [ -f "$PCUPS_RUN/cupsd.pid" ]; then
    old_pid=$(cat "$PCUPS_RUN/cupsd.pid")
    if tr '\0' ' ' <"/proc/$old_pid/cmdline" 2>/dev/null |
        grep -qF "cupsd -f -c $PCUPS_RUN/conf/cupsd.conf"; then
      kill -TERM "$old_pid"
      sleep 1
    fi
  fi
  rm -rf -- "$PCUPS_RUN"
  umask 022
  mkdir -p "$PCUPS_RUN"/{conf/ppd,spool/tmp,logs,cache,state,serverbin/filter,bin,lib,account,out,home} ||
    exit 1
  chmod 0755 "$PCUPS_RUN" "$PCUPS_RUN"/*
  chmod 0700 "$PCUPS_RUN/account"
  chmod 1777 "$PCUPS_RUN/spool/tmp"
  # The file: device is opened by the job's processes, which run as lp.
  chown lp "$PCUPS_RUN/out"

  # Programs as installed: the module set-user-id root, filters owned by
  # root in folders only root may write.
  if [ -n "$PCUPS_MODULE" ]; then
    install -m 4755 -o root "$PCUPS_MODULE" "$PCUPS_RUN/bin/qxpkmoduletelvr" || exit 1
  fi
  if [ -n "$PCUPS_DRIVER" ]; then
    install -m 0644 -o root "$PCUPS_DRIVER" "$PCUPS_RUN/lib/libmorvektelvr.so" || exit 1
  fi
  if [ -n "$PCUPS_FILTER" ]; then
    install -m 0755 -o root "$PCUPS_FILTER" "$PCUPS_RUN/serverbin/filter/pstotelv" || exit 1
  fi
  local f d
  for f in /usr/lib/cups/filter/*; do
    [ -e "$PCUPS_RUN/serverbin/filter/$(basename "$f")" ] || ln -s "$f" "$PCUPS_RUN/serverbin/filter/"
  done
  for d in backend daemon cgi-bin monitor notifier; do
    [ -d "/usr/lib/cups/$d" ] && ln -s "/usr/lib/cups/$d" "$PCUPS_RUN/serverbin/$d"
  done

  # The data folder: the system's, with our PPD folder as model/telv, so
  # that cups-driverd lists our PPDs as it does when they are installed in
  # /usr/share/ppd/telv, and lpadmin -m finds them by the same names.
  mkdir -p "$PCUPS_RUN/data/model"
  for f in /usr/share/cups/*; do
    [ "$(basename "$f")" = model ] || ln -s "$f" "$PCUPS_RUN/data/"
  done
  for f in /usr/share/cups/model/*; do
    [ -e "$f" ] && ln -s "$f" "$PCUPS_RUN/data/model/"
  done
  [ -n "$PCUPS_PPD_DIR" ] && ln -s "$PCUPS_PPD_DIR" "$PCUPS_RUN/data/model/telv"

  PCUPS_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  cat >"$PCUPS_RUN/conf/cupsd.conf" <<EOF
Listen 127.0.0.1:$PCUPS_PORT
Listen $PCUPS_RUN/cups.sock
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
  cat >"$PCUPS_RUN/conf/cups-files.conf" <<EOF
ServerRoot $PCUPS_RUN/conf
ServerBin $PCUPS_RUN/serverbin
DataDir $PCUPS_RUN/data
RequestRoot $PCUPS_RUN/spool
TempDir $PCUPS_RUN/spool/tmp
CacheDir $PCUPS_RUN/cache
StateDir $PCUPS_RUN/state
AccessLog $PCUPS_RUN/logs/access_log
ErrorLog $PCUPS_RUN/logs/error_log
PageLog $PCUPS_RUN/logs/page_log
Printcap $PCUPS_RUN/printcap
FileDevice Yes
User lp
Group lp
SystemGroup root
EOF

  export CUPS_SERVER="$PCUPS_RUN/cups.sock"
  export CUPS_SERVERROOT="$PCUPS_RUN/conf"
  export CUPS_STATEDIR="$PCUPS_RUN/state"
  export HOME="$PCUPS_RUN/home"
  export PCUPS_RUN
  unset PRINTER LPDEST
}

# pcups_start: starts the scheduler and waits until it answers.
pcups_start() {
  cupsd -f -c "$PCUPS_RUN/conf/cupsd.conf" -s "$PCUPS_RUN/conf/cups-files.conf" &
  PCUPS_PID=$!
  echo "$PCUPS_PID" >"$PCUPS_RUN/cupsd.pid"
  local ready=no
  for _ in $(seq 1 100); do
    if lpstat -r 2>/dev/null | grep -q "is running"; then
      ready=yes
      break
    fi
    kill -0 "$PCUPS_PID" 2>/dev/null || break
    sleep 0.2
  done
  if [ "$ready" != yes ]; then
    echo "FAIL: the private cupsd did not start"
    tail -30 "$PCUPS_RUN/logs/error_log" 2>/dev/null
    exit 1
  fi
  echo "ok: private cupsd (pid $PCUPS_PID) on 127.0.0.1:$PCUPS_PORT"
}

# pcups_add_queue <name> -m <model> | -P <ppd file>: an enabled queue on a
# file: device ($PCUPS_RUN/out/<name>.telv); a failing job must not stop the
# queue for the next one.
pcups_add_queue() {
  if ! lpadmin -p "$1" -E -v "file://$PCUPS_RUN/out/$1.telv" "$2" "$3" \
      -o printer-error-policy=abort-job; then
    echo "FAIL: lpadmin for $1"
    exit 1
  fi
  cupsenable "$1"
}

# pcups_submit <queue> <user> <lp arguments...>: prints, waits for the job to
# end, and keeps its output as $PCUPS_RUN/out/job<id>.telv. Sets JOB_ID and
# JOB_STATE (completed, aborted or timeout).
pcups_submit() {
  local queue=$1 user=$2
  shift 2
  local reply
  reply=$(lp -d "$queue" -U "$user" "$@" 2>&1)
  pcups_wait_job "$queue" "$(printf '%s\n' "$reply" | sed -n 's/^request id is [^ ]*-\([0-9]*\) .*/\1/p')" ||
    fail "lp $*: $reply"
}

# pcups_wait_job <queue> <job id>: waits for a job submitted by other means
# (lpr, a program under test). Sets JOB_ID and JOB_STATE like pcups_submit.
pcups_wait_job() {
  local queue=$1
  JOB_ID=$2
  JOB_STATE=""
  [ -n "$JOB_ID" ] || return 1
  for _ in $(seq 1 600); do
    if grep -q "\[Job $JOB_ID\] Job completed" "$PCUPS_RUN/logs/error_log"; then
      JOB_STATE=completed
    elif grep -Eq "\[Job $JOB_ID\] (Job stopped|Job aborted|Aborting job|Job canceled)" \
        "$PCUPS_RUN/logs/error_log"; then
      JOB_STATE=aborted
    fi
    [ -n "$JOB_STATE" ] && break
    sleep 0.2
  done
  [ -n "$JOB_STATE" ] || JOB_STATE=timeout
  cp "$PCUPS_RUN/out/$queue.telv" "$PCUPS_RUN/out/job$JOB_ID.telv" 2>/dev/null
  return 0
}

# pcups_job_log: the scheduler's log lines of the last job.
pcups_job_log() { grep -F "[Job $JOB_ID]" "$PCUPS_RUN/logs/error_log"; }

# pcups_show_logs: the filter lines of the log, for a failed run.
pcups_show_logs() {
  echo "---- error_log (filter lines) ----"
  grep -E "\[Job [0-9]+\]" "$PCUPS_RUN/logs/error_log" 2>/dev/null |
    grep -E "ERROR|INFO|PAGE|argv|envp\[[0-9]+\]=\"(PPD|PRINTER|AUTH)|Job attributes|exit|completed|stopped|aborted" |
    tail -80
}

# Wrapper mode: run as a program rather than sourced.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -u
  setup_args=()
  queues=()
  default_queue=""
  while [ $# -gt 0 ]; do
    case "$1" in
      --) shift; break ;;
      --queue) queues+=("$2"); shift 2 ;;
      --default) default_queue=$2; shift 2 ;;
      --run|--filter|--driver|--module|--ppd-dir) setup_args+=("$1" "$2"); shift 2 ;;
      *) echo "private-cupsd.sh: unknown argument $1" >&2; exit 2 ;;
    esac
  done
  if [ $# -eq 0 ]; then
    echo "private-cupsd.sh: no command given after --" >&2
    exit 2
  fi
  pcups_setup "${setup_args[@]}"
  pcups_start
  for q in "${queues[@]}"; do
    name=${q%%=*}
    ppd=${q#*=}
    if [ -f "$ppd" ]; then
      pcups_add_queue "$name" -P "$ppd"
    else
      pcups_add_queue "$name" -m "$ppd"
    fi
  done
  if [ -n "$default_queue" ]; then
    lpadmin -d "$default_queue" || { echo "FAIL: lpadmin -d $default_queue"; exit 1; }
  fi
  "$@"
  status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    pcups_show_logs
  fi
  exit "$status"
fi
