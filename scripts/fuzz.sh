#!/bin/sh
# fuzz.sh ini|xml|cmdline|packages [SECONDS]
#
# Builds a libFuzzer target with clang (-fsanitize=fuzzer,address,undefined)
# in $BUILD_ROOT/fuzz (default build/fuzz) and fuzzes it for SECONDS (default
# 600). The targets: ini and xml, the INI and XML configuration-file readers;
# cmdline, the command-line parser with the help model, the help text and the
# installer command line; packages, the package model read from a resource
# set. The target's seed corpus in tests/fuzz/corpus/ is read; new inputs go
# to build/fuzz/corpus-<kind>.
# A crash, hang (10 s per input), leak or sanitizer report stops the run with
# a non-zero exit and leaves the input as build/fuzz/<kind>-crash-*,
# -timeout-* or -leak-*.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_ROOT:-$root/build}/fuzz
kind=${1:?usage: fuzz.sh ini|xml|cmdline|packages [SECONDS]}
seconds=${2:-600}
config="$root/support/ini_file.cpp $root/support/xml_ini_file.cpp $root/support/paths.cpp"
text="$root/support/text.cpp $root/support/paths.cpp"
case $kind in
ini) target=ini_file corpus=ini sources=$config ;;
xml) target=xml_ini_file corpus=xml sources=$config ;;
cmdline)
    target=command_line corpus=command_line
    sources="$text $root/launcher/command_line.cpp $root/launcher/help_model.cpp
        $root/launcher/help_text.cpp $root/launcher/property_vocabulary.cpp
        $root/engine/install_plan.cpp"
    ;;
packages)
    target=package_model corpus=package_model
    sources="$text $root/launcher/package_model.cpp $root/launcher/package_state.cpp
        $root/launcher/resource_layout.cpp $root/launcher/language_table.cpp
        $root/launcher/product_name.cpp $root/launcher/setup_error.cpp"
    ;;
*) echo "usage: fuzz.sh ini|xml|cmdline|packages [SECONDS]" >&2; exit 2 ;;
esac

"$root/scripts/install-deps.sh"
mkdir -p "$build/corpus-$kind"
fuzzer=$build/${target}_fuzzer
# shellcheck disable=SC2086 # the source lists split into files
clang++ -std=c++20 -g -O1 -Wall -Wextra -Werror \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$root" \
    "$root/tests/fuzz/${target}_fuzzer.cpp" $(printf '%s\n' $sources | sort -u) \
    -o "$fuzzer"

exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -dict="$root/tests/fuzz/$kind.dict" \
    -artifact_prefix="$build/$kind-" \
    "$build/corpus-$kind" "$root/tests/fuzz/corpus/$corpus"
