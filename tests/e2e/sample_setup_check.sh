#!/bin/sh
# sample_setup_check.sh SOURCE_DIR PACKER LAUNCHER WORK_DIR PREFIX
# Builds the sample packages and their translations into WORK_DIR, packs them
# with the packer into a copy of the launcher (which makes a transform of
# each translation) and runs that setup's resource check (/v) under Wine.
set -eu
source_dir=$1
packer=$2
launcher=$3
work=$4
prefix=$5
run="$source_dir/tests/harness/wine-run.sh"

rm -rf "$work"
"$source_dir/samples/make-packages.sh" "$work"
expected=$(grep -c '^\[package\]' "$work/sample.manifest")

"$run" "$prefix" "$packer" "$launcher" "$work/sample.manifest" "$work/setup.exe" >"$work/packer.txt" 2>&1 || {
    cat "$work/packer.txt"
    echo "packer failed on samples/sample.manifest"
    exit 1
}
if ! grep -q "with $expected package(s)" "$work/packer.txt"; then
    cat "$work/packer.txt"
    echo "packer did not pack the manifest's $expected packages"
    exit 1
fi
# Every translated package the manifest names became a transform.
translations=$(grep -c '^transform [0-9]* = .*\.msi$' "$work/sample.manifest" || true)
made=$(grep -c '^packer: transform ' "$work/packer.txt" || true)
if [ "$made" -ne "$translations" ]; then
    cat "$work/packer.txt"
    echo "packer made $made transforms from the manifest's $translations translations"
    exit 1
fi
status=0
"$run" "$prefix" "$work/setup.exe" /v || status=$?
if [ "$status" -ne 0 ]; then
    echo "the sample setup failed its resource check (/v): exit code $status"
    exit 1
fi
echo "sample setup with $expected packages packed and validated: $work/setup.exe"
