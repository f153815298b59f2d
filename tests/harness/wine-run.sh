#!/bin/sh
# wine-run.sh PREFIX PROGRAM.exe [ARGS...]
#
# Runs a Windows program of the build under Wine in the build tree's private
# prefix and passes its exit code on. ctest uses it as the cross-compiling
# emulator. Without an X display it starts its own Xvfb, so single tests can
# be run by hand too.
set -eu
prefix=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -f "$prefix/system.reg" ]; then
    "$here/wine-prefix.sh" start "$prefix"
fi
export WINEPREFIX=$prefix
. "$here/wine-env.sh"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a wine "$@"
fi
exec wine "$@"
