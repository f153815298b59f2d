#!/bin/sh
# wine-prefix.sh start|stop PREFIX
#
# start: creates the build tree's private Wine prefix once (wineboot) and
#        keeps its wineserver running for the whole test run;
# stop:  ends that prefix's wineserver, and only that one.
set -eu
action=$1
export WINEPREFIX=$2
. "$(dirname "$0")/wine-env.sh"

case $action in
start)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        # A 32-bit Windows, as the launcher targets, also where wine64 is
        # installed (without WINEARCH a new prefix would then be win64).
        WINEARCH=win32 wineboot -i >/dev/null 2>&1
        # Wine 8's first boot leaves two service managers running, each
        # with its own list of services: a service a test creates through
        # one is unknown to a program that reaches the other. Let that
        # server end, so the persistent one below starts a single manager.
        wineserver -w </dev/null >/dev/null 2>&1 || true
    fi
    # Detached from our output, so ctest does not wait for the server; it
    # answers non-zero when wineboot's server is still up, which is fine.
    wineserver -p </dev/null >/dev/null 2>&1 || true
    # Start the prefix's services (services.exe, winedevice, ...) here, with
    # our output detached, too: otherwise the first test program starts them
    # and they inherit its output pipe, so that ctest waits for that test
    # until the server ends.
    wineboot </dev/null >/dev/null 2>&1 || true
    # Japanese text falls back to "MS UI Gothic", which Wine lacks: with the IPA
    # font installed (scripts/install-deps.sh) the pages show real glyphs.
    if fc-list 2>/dev/null | grep -q IPAPGothic; then
        wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS UI Gothic' \
            /d IPAPGothic /f </dev/null >/dev/null 2>&1 || true
    fi
    ;;
stop)
    if [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null || true
    fi
    ;;
*)
    echo "usage: $0 start|stop PREFIX" >&2
    exit 2
    ;;
esac
