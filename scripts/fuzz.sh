#!/bin/sh
# fuzz.sh ini|xml [SECONDS]
#
# Builds the libFuzzer target of the INI or XML configuration-file reader with
# clang (-fsanitize=fuzzer,address,undefined) in $BUILD_ROOT/fuzz (default
# build/fuzz) and fuzzes it for SECONDS (default 600). The seed corpus in
# tests/fuzz/corpus/<kind> is read; new inputs go to build/fuzz/corpus-<kind>.
# A crash, hang (10 s per input), leak or sanitizer report stops the run with
# a non-zero exit and leaves the input as build/fuzz/<kind>-crash-*,
# -timeout-* or -leak-*.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_ROOT:-$root/build}/fuzz
kind=${1:?usage: fuzz.sh ini|xml [SECONDS]}
seconds=${2:-600}
case $kind in
ini) reader=ini_file ;;
xml) reader=xml_ini_file ;;
*) echo "usage: fuzz.sh ini|xml [SECONDS]" >&2; exit 2 ;;
esac

"$root/scripts/install-deps.sh"
mkdir -p "$build/corpus-$kind"
fuzzer=$build/${reader}_fuzzer
clang++ -std=c++20 -g -O1 -Wall -Wextra -Werror \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$root" \
    "$root/tests/fuzz/${reader}_fuzzer.cpp" \
    "$root/support/ini_file.cpp" "$root/support/xml_ini_file.cpp" "$root/support/paths.cpp" \
    -o "$fuzzer"

exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -dict="$root/tests/fuzz/$kind.dict" \
    -artifact_prefix="$build/$kind-" \
    "$build/corpus-$kind" "$root/tests/fuzz/corpus/$kind"
