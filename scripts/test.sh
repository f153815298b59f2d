#!/bin/sh
# test.sh: installs what is missing, builds both configurations and runs every
# test: the host tests under ASan/UBSan, then the Windows tests under Wine in
# one Xvfb display. Exits non-zero when anything fails.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build_root=${BUILD_ROOT:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" all

status=0
echo "== host tests"
ctest --test-dir "$build_root/host" -j "$(nproc)" --output-on-failure || status=1

echo "== Windows tests under Wine"
xvfb-run -a ctest --test-dir "$build_root/windows" --output-on-failure || status=1

# gtest reports skipped cases inside a passing executable; list them with
# their reasons so that a skip is never mistaken for a pass.
log=$build_root/windows/Testing/Temporary/LastTest.log
if [ -f "$log" ] && grep -q '^\[  SKIPPED \]' "$log"; then
    echo "== skipped under Wine (reason precedes each line)"
    grep -B3 '^\[  SKIPPED \] [A-Za-z]' "$log" | grep -v '^\[ *RUN' || true
fi
exit $status
