#!/bin/bash
# Paper checks of a decoded job, sourced by the CUPS test scripts after
# private-cupsd.sh (which provides expect and fail).
#
#   check_paper <what> <summary> <attrs> <orientation> <paper of page 1> ...
#
# A page given as paper/orientation (A4/landscape) has its own orientation.
# <summary> and <attrs> are the outputs of telvdump --summary and --attrs of
# one job. The check passes when
# - the envelope's page attribute 2029 names the first page's paper,
# - the set-up each page is printed under names that page's paper and the
#   orientation (portrait or landscape),
# - there are exactly as many set-ups as changes of form (paper or
#   orientation) plus one: no set-up is written for a form that no page uses,
#   and none is repeated.

# Page size codes of attribute 2029 by the PPD's PageSize names.
declare -A PAPER_CODES=(
  [A3]=1 [A4]=2 [A5]=3 [A6]=4 [B4]=6 [B5]=7 [B6]=8 [Executive]=10
  [Ledger]=11 [Legal]=12 [Letter]=13 [Postcard]=14
)

# page_papers <summary>: "paper/orientation" of the set-up of every page, in
# page order, one per line.
page_papers() {
  printf '%s\n' "$1" | awk '
    /^setup [0-9]+ / {
      for (i = 3; i <= NF; i++) {
        if ($i ~ /^paper=/) paper[$2] = substr($i, 7)
        if ($i ~ /^orientation=/) orient[$2] = substr($i, 13)
      }
    }
    /^page [0-9]+ / {
      for (i = 3; i <= NF; i++)
        if ($i ~ /^setup=/) { s = substr($i, 7); print paper[s] "/" orient[s] }
    }'
}

check_paper() {
  local what=$1 summary=$2 attrs=$3 orientation=$4
  shift 4
  local first=${1%%/*}
  local code=${PAPER_CODES[$first]:-}
  if [ -z "$code" ]; then
    fail "$what: no page size code known for $first"
    return
  fi
  expect "$what: attribute 2029 names $first" "$attrs" \
    "^attr page 2029 [0-9a-f]{2}fe$(printf '%04x' "$code")"

  local want="" page form previous="" changes=0
  for page in "$@"; do
    form=$page
    [[ $form == */* ]] || form=$page/$orientation
    want+=$form$'\n'
    [ "$form" != "$previous" ] && changes=$((changes + 1))
    previous=$form
  done
  local got
  got=$(page_papers "$summary")$'\n'
  if [ "$got" = "$want" ]; then
    echo "ok: $what: every page's set-up names its paper ($*, $orientation)"
  else
    fail "$what: set-ups per page are $(printf '%s' "$got" | tr '\n' ' ')instead of $(printf '%s' "$want" | tr '\n' ' ')"
  fi
  expect "$what: $changes set-up(s), one per change of form" "$summary" "^setups $changes$"
}
