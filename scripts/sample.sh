#!/bin/sh
# sample.sh: installs what is missing, builds the Windows configuration and
# runs the sample setup under Wine (in its own prefix inside the build tree,
# on an Xvfb display). Arguments are passed on to setup.exe.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build_root=${BUILD_ROOT:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" windows
win=$build_root/windows
prefix=$win/wineprefix
"$root/tests/harness/wine-prefix.sh" start "$prefix"
status=0
"$root/tests/harness/wine-run.sh" "$prefix" "$win/launcher/setup.exe" "$@" || status=$?
"$root/tests/harness/wine-prefix.sh" stop "$prefix"
echo "setup.exe exit code: $status"
