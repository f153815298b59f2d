#!/bin/sh
# win64-prefix.sh start|stop|run PREFIX [PROGRAM.exe ARGS...]
#
# A second, 64-bit Wine prefix inside the build tree, for the cases that need
# WOW64 registry views (a 32-bit prefix has none). Needs wine64 beside
# wine32; without it `start` does nothing and `run` exits 77, which ctest
# reports as a skip.
# start: creates PREFIX once (WINEARCH=win64) and keeps its wineserver up;
# stop:  ends that prefix's wineserver, and only that one;
# run:   runs a 32-bit test program in it.
set -eu
action=$1
export WINEPREFIX=$2
shift 2
. "$(dirname "$0")/wine-env.sh"

have_wine64() {
    [ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null 2>&1
}

case $action in
start)
    if ! have_wine64; then
        echo "wine64 is not installed: no win64 prefix"
        exit 0
    fi
    if [ ! -d "$WINEPREFIX/drive_c" ]; then
        mkdir -p "$WINEPREFIX"
        WINEARCH=win64 wineboot -i >/dev/null 2>&1
    fi
    # As tests/harness/wine-prefix.sh: server and services detached from
    # ctest's output.
    wineserver -p </dev/null >/dev/null 2>&1 || true
    wineboot </dev/null >/dev/null 2>&1 || true
    ;;
stop)
    if [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null || true
    fi
    ;;
run)
    if ! have_wine64 || [ ! -d "$WINEPREFIX/drive_c" ]; then
        echo "SKIPPED: wine64 is not installed, so there is no win64 prefix for WOW64 views"
        exit 77
    fi
    # As tests/harness/wine-run.sh, which cannot be used here: it creates a
    # 32-bit prefix when the registry files are not yet written.
    if [ -z "${DISPLAY:-}" ]; then
        exec xvfb-run -a wine "$@"
    fi
    exec wine "$@"
    ;;
*)
    echo "usage: $0 start|stop|run PREFIX [PROGRAM ARGS...]" >&2
    exit 2
    ;;
esac
