#!/bin/sh
# benchmark.sh [BUILD_DIR] [RUNS]
#
# Measures setup.exe against the tools it competes with, as whole processes
# under Wine in a private prefix (BUILD_DIR/wineprefix-bench, kept warm by a
# persistent wineserver so every run pays the same start-up), as ratios of
# medians over RUNS alternating runs (default 5, at least 5):
#
#   1. a tiny package (the sample's main product): setup.exe /qn against
#      msiexec /i /qn of the same .msi; goal: at most 0.3 s more;
#   2. a 100 MB package: the same pair; goal: at most 1.25 times msiexec;
#   3. a 120 MB MSZIP cabinet: setup.exe /u (extraction only) against
#      cabextract of the same cabinet, counting only the extraction (the
#      launcher's /u time for the tiny package is subtracted); goal: no
#      slower than cabextract.
#
# Products installed by a timed run are removed after it, outside the timing.
# Needs the Windows build (setup.exe and packer.exe), wixl, msitools, gcab,
# cabextract and about 1 GB free in BUILD_DIR. A measurement, not a test.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
runs=${2:-5}
[ "$runs" -ge 5 ] || { echo "benchmark: at least 5 runs" >&2; exit 2; }

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a "$0" "$build" "$runs"
fi

setup=$build/app/setup.exe
packer=$build/tools/packer/packer.exe
for tool in "$setup" "$packer"; do
    [ -f "$tool" ] || { echo "benchmark: $tool is missing (./scripts/build.sh windows)" >&2; exit 1; }
done
work=$build/benchmark
export WINEPREFIX=$build/wineprefix-bench
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$work"
mkdir -p "$work"
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
# A fresh server of the private prefix, kept up until the end.
wineserver -k 2>/dev/null || true
wineserver -p
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

say() { printf '%s\n' "$*"; }
now() { date +%s.%N; }
# median FILE: the middle value of one number per line.
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# timed FILE COMMAND...: runs COMMAND, appends its seconds to FILE; fails on
# a non-zero exit.
timed() {
    out=$1
    shift
    t0=$(now)
    "$@" >/dev/null 2>&1 || { echo "benchmark: '$*' failed" >&2; exit 1; }
    t1=$(now)
    echo "$t1 - $t0" | bc >>"$out"
}
windows() { echo "Z:$1" | tr / '\\'; }
pack() { # MANIFEST OUTPUT
    wine "$packer" "$(windows "$setup")" "$(windows "$1")" "$(windows "$2")" >/dev/null
}

say "== packages"
"$root/samples/make-packages.sh" "$work/tiny" >/dev/null
printf 'form = single-language\nlanguage = 1033\nos = 6.1\n[package]\nmsi = desktop.msi\n' \
    >"$work/tiny/tiny.manifest"
pack "$work/tiny/tiny.manifest" "$work/tiny/setup.exe"
mkdir -p "$work/large"
"$root/tests/fixtures/make-large-package.sh" "$work/large/large.msi" 100
printf 'form = single-language\nlanguage = 1033\nos = 6.1\n[package]\nmsi = large.msi\n' \
    >"$work/large/large.manifest"
pack "$work/large/large.manifest" "$work/large/setup.exe"
mkdir -p "$work/cab"
"$root/tests/fixtures/make-large-package.sh" "$work/cab/package.msi" 120 "Tarsyn Cabinet Bench 1.0"
(cd "$work/cab" && gcab -c -z -n payload.cab package.msi)
printf 'form = single-language\nlanguage = 1033\nos = 6.1\n[package]\nmsi = package.msi\ncabinet = payload.cab\n' \
    >"$work/cab/cab.manifest"
pack "$work/cab/cab.manifest" "$work/cab/setup.exe"
say "tiny $(wc -c <"$work/tiny/desktop.msi") bytes; large $(wc -c <"$work/large/large.msi") bytes;" \
    "cabinet $(wc -c <"$work/cab/payload.cab") bytes for $(wc -c <"$work/cab/package.msi") bytes"

# The launcher's package folders: an extraction run leaves them behind.
folders=$WINEPREFIX/drive_c/ProgramData/Tarsyn

install_pair() { # NAME FOLDER MSI
    name=$1
    dir=$2
    msi=$(windows "$dir/$3")
    : >"$work/$name.launcher"
    : >"$work/$name.msiexec"
    i=0
    while [ $i -lt "$runs" ]; do
        timed "$work/$name.launcher" wine "$dir/setup.exe" /qn
        wine "$dir/setup.exe" /x /qn >/dev/null 2>&1
        timed "$work/$name.msiexec" wine msiexec /i "$msi" /qn
        wine msiexec /x "$msi" /qn >/dev/null 2>&1
        i=$((i + 1))
    done
    launcher=$(median "$work/$name.launcher")
    msiexec=$(median "$work/$name.msiexec")
    say "$name: setup.exe /qn $launcher s, msiexec /i /qn $msiexec s (medians of $runs)"
    say "  ratio $(echo "scale=2; $launcher / $msiexec" | bc), difference $(echo "$launcher - $msiexec" | bc) s"
}

say "== install, tiny package"
install_pair tiny "$work/tiny" desktop.msi
say "== install, 100 MB package"
install_pair large "$work/large" large.msi

say "== extraction, 120 MB cabinet"
# /u extracts the selected packages and copies each .msi into the current
# folder; the package folders of products that are not installed go at exit.
: >"$work/u.tiny"
: >"$work/u.cab"
: >"$work/u.cabextract"
: >"$work/u.copy"
mkdir -p "$work/unpacked"
i=0
while [ $i -lt "$runs" ]; do
    rm -rf "$work/unpacked"/*
    (cd "$work/unpacked" && timed "$work/u.tiny" wine "$work/tiny/setup.exe" /u /qn)
    rm -rf "$work/unpacked"/* "$folders"
    sync
    (cd "$work/unpacked" && timed "$work/u.cab" wine "$work/cab/setup.exe" /u /qn)
    # Not compared byte for byte: the launcher reads the package's platform
    # through Windows Installer, which writes the summary information back.
    [ "$(wc -c <"$work/unpacked/package.msi")" = "$(wc -c <"$work/cab/package.msi")" ] ||
        { echo "benchmark: /u did not deliver the whole package" >&2; exit 1; }
    rm -rf "$work/unpacked"/* "$folders" "$work/cabextract"
    sync
    timed "$work/u.cabextract" cabextract -q -d "$work/cabextract" "$work/cab/payload.cab"
    cmp -s "$work/cab/package.msi" "$work/cabextract/package.msi" ||
        { echo "benchmark: cabextract did not extract the package intact" >&2; exit 1; }
    sync
    timed "$work/u.copy" cp "$work/cabextract/package.msi" "$work/unpacked/copy.msi"
    i=$((i + 1))
done
rm -rf "$work/unpacked" "$folders" "$work/cabextract"
tiny=$(median "$work/u.tiny")
cab=$(median "$work/u.cab")
cabextract=$(median "$work/u.cabextract")
copy=$(median "$work/u.copy")
extraction=$(echo "$cab - $tiny" | bc)
say "setup.exe /u /qn: $cab s with the cabinet, $tiny s with the tiny package: $extraction s"
say "  of which the copy of the .msi into the current folder is about $copy s (cp)"
say "cabextract: $cabextract s (medians of $runs)"
say "  ratio $(echo "scale=2; $extraction / $cabextract" | bc)," \
    "without the copy $(echo "scale=2; ($extraction - $copy) / $cabextract" | bc)"
