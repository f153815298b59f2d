#!/bin/sh
# sample.sh: installs what is missing, builds the Windows configuration, makes
# the sample setup from samples/ (wixl builds the package, the packer adds it
# to the launcher) and runs it under Wine (in its own prefix inside the build
# tree, on an Xvfb display). Arguments are passed on to setup.exe.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build_root=${BUILD_ROOT:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" windows
win=$build_root/windows
prefix=$win/wineprefix
"$root/tests/harness/wine-prefix.sh" start "$prefix"

# The manifest names its files relative to itself: gather them in one folder.
sample=$win/sample
rm -rf "$sample"
mkdir -p "$sample"
cp "$root/samples/sample.manifest" "$root/samples/sample.ico" "$root/samples/sample.wxs" \
    "$root/samples/readme.txt" "$sample/"
(cd "$sample" && wixl -a x86 -o sample.msi sample.wxs)
packer=$(find "$win/tools" "$win" -maxdepth 1 -name packer.exe 2>/dev/null | head -n 1)
status=0
"$root/tests/harness/wine-run.sh" "$prefix" "$packer" "$win/launcher/setup.exe" \
    "$sample/sample.manifest" "$sample/setup.exe" || status=$?
if [ "$status" -ne 0 ]; then
    "$root/tests/harness/wine-prefix.sh" stop "$prefix"
    echo "packer failed with exit code $status"
    exit "$status"
fi
# Without arguments the sample installs quietly (an interactive wizard would
# wait for a user on the Xvfb display); pass e.g. "/x /qn" to remove it again.
if [ $# -eq 0 ]; then
    set -- /qn
fi
"$root/tests/harness/wine-run.sh" "$prefix" "$sample/setup.exe" "$@" || status=$?
"$root/tests/harness/wine-prefix.sh" stop "$prefix"
echo "sample setup: $sample/setup.exe"
echo "setup.exe exit code: $status"
