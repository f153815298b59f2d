#!/bin/sh
# run-benchmark.sh BUILD_DIR [WORK_DIR] [SIZES_MB...]
#
# Extracts the same MSZIP cabinet (gcab -c -z) three ways on the same disk:
# through the launcher's CabinetExtractor (reading the cabinet from its own
# resource, under Wine), with cabextract and with gcab -x. Prints each time
# and the ratios, and the extractor's private bytes above idle, for every
# payload size (default 110 and 220 MB).
set -eu
build=$(cd "$1" && pwd)
work=${2:-$build/payload-benchmark}
shift $(($# < 2 ? $# : 2))
sizes=${*:-110 220}
bench=$build/tests/cabinet_benchmark.exe
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1

now() { date +%s.%N; }
elapsed() { echo "$2 - $1" | bc; }

rm -rf "$work"
mkdir -p "$work"
# A 4 MB seed: half text rows (compressible), half random bytes; the payload
# is the seed repeated, which deflate's 32 KB window cannot exploit.
awk 'BEGIN { for (i = 0; i < 30000; i++) printf "%08d customer record %d amount %d.%02d status %s\n", i, i * 7919 % 100003, i % 9973, i % 100, (i % 3 ? "open" : "closed") }' >"$work/seed"
head -c $((4194304 - $(wc -c <"$work/seed"))) /dev/urandom >>"$work/seed"

for size in $sizes; do
    echo "== payload $size MB"
    mkdir -p "$work/in"
    : >"$work/in/package.msi"
    i=0
    while [ $i -lt $((size / 4)) ]; do cat "$work/seed" >>"$work/in/package.msi"; i=$((i + 1)); done
    (cd "$work/in" && gcab -c -z -n "$work/payload.cab" package.msi)
    echo "cabinet: $(wc -c <"$work/payload.cab") bytes for $(wc -c <"$work/in/package.msi") bytes"
    wine "$bench" embed "Z:$work/bench-payload.exe" "Z:$work/payload.cab"
    wineserver -w

    rm -rf "$work/out-launcher" "$work/out-cabextract" "$work/out-gcab"
    sync
    t0=$(now)
    result=$(wine "$work/bench-payload.exe" run "Z:$work/out-launcher")
    t1=$(now)
    echo "launcher: $result (whole process $(elapsed "$t0" "$t1") s)"
    launcher=$(echo "$result" | sed 's/.*seconds=\([0-9.]*\).*/\1/')
    cmp "$work/in/package.msi" "$work/out-launcher/package.msi"

    sync
    t0=$(now)
    cabextract -q -d "$work/out-cabextract" "$work/payload.cab"
    t1=$(now)
    cabx=$(elapsed "$t0" "$t1")
    echo "cabextract: $cabx s"

    sync
    mkdir -p "$work/out-gcab"
    t0=$(now)
    gcab -x -C "$work/out-gcab" "$work/payload.cab"
    t1=$(now)
    gcabx=$(elapsed "$t0" "$t1")
    echo "gcab -x: $gcabx s"

    echo "ratio launcher/cabextract: $(echo "scale=2; $launcher / $cabx" | bc)"
    echo "ratio launcher/gcab: $(echo "scale=2; $launcher / $gcabx" | bc)"
    rm -rf "$work/in" "$work/out-launcher" "$work/out-cabextract" "$work/out-gcab" \
        "$work/payload.cab" "$work/bench-payload.exe"
done
rm -rf "$work"
