#!/bin/sh
# make-large-recorder.sh MSIBUILD IN.msi OUT.msi SIZE_MB
#
# A copy of a recorder package made large by one extra stream of SIZE_MB
# megabytes: the same product and package code, and it installs as quickly,
# but extracting it takes long enough for a test to interrupt the launcher.
# Each megabyte holds 256 KB of random bytes and 768 KB of repeated text, so
# the launcher's cabinet shrinks it to about a third.
set -eu
msibuild=$1
in=$2
out=$3
size_mb=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

yes '2026-01-01 12:00:00 INFO worker processed a batch of records' | head -c 786432 \
    >"$work/text.chunk"
: >"$work/filler"
n=0
while [ "$n" -lt "$size_mb" ]; do
    head -c 262144 /dev/urandom >>"$work/filler"
    cat "$work/text.chunk" >>"$work/filler"
    n=$((n + 1))
done
cp "$in" "$work/large.msi"
"$msibuild" "$work/large.msi" -a Filler "$work/filler"
mv "$work/large.msi" "$out"
