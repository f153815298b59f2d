#!/bin/sh
# Brings a Debian 12 machine (run as root) to the state the build and the
# tests need. Idempotent: packages already present are skipped, so a second
# run only checks and returns.
set -eu

packages="wine wine32:i386 wine64 g++-mingw-w64-i686 msitools wixl gcab cabextract
xvfb xauth x11-apps imagemagick cmake make g++ clang libclang-rt-14-dev
googletest libgtest-dev clang-format
python3-olefile
osslsigncode openssl fonts-ipafont-gothic"

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

if [ "$(id -u)" != 0 ]; then
    echo "install-deps: missing packages:$missing (run as root to install them)" >&2
    exit 1
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
# shellcheck disable=SC2086
apt-get install -y -q --no-install-recommends $missing
