#!/bin/sh
# build.sh [host|windows|all]
# Configures and builds the chosen configurations below $BUILD_ROOT
# (default: build/), in build/host and build/windows.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build_root=${BUILD_ROOT:-$root/build}
what=${1:-all}
jobs=${JOBS:-$(nproc)}

configure_and_build() {
    dir=$build_root/$1
    shift
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$dir" "$@" >/dev/null
    fi
    cmake --build "$dir" -j "$jobs"
}

case $what in
host | all) configure_and_build host ;;
esac
case $what in
windows | all) configure_and_build windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" ;;
esac
