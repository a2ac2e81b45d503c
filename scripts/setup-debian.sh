#!/bin/sh
# Installs from Debian 12 every package that the build, the tests, the
# benchmarks and the demo need. Idempotent and non-interactive.
set -eu

PACKAGES="
  build-essential g++ cmake pkg-config git ca-certificates
  googletest libgtest-dev libgmock-dev
  zlib1g-dev libgcrypt20 libgcrypt20-dev
  libcups2-dev libcupsimage2-dev cups cups-daemon cups-client cups-bsd cups-filters
  cups-ppdc printer-driver-splix printer-driver-c2esp locales-all
  ghostscript ghostscript-doc poppler-utils
  python3 valgrind
  clang-format clang libclang-rt-14-dev
  libgtk-3-dev libxml2-dev gettext xvfb xauth weston
"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -z "$missing" ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "setup: installing$missing"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
# shellcheck disable=SC2086
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
