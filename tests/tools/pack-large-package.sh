#!/bin/sh
# pack-large-package.sh WINE_RUN PREFIX PACKER.exe SETUP.exe SCRATCH_DIR
# Makes a 100 MB package with the fixture generator and packs it: the packer
# must handle a package of that size in its 32-bit address space and write a
# setup whose package resource is smaller than the package (MSZIP at work).
set -eu
wine_run=$1
prefix=$2
packer=$3
launcher=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$5/large-$$
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
"$here/../fixtures/make-large-package.sh" "$work/large.msi" 100
printf 'form = single-language\nlanguage = 1033\nos = 6.1\n[package]\nmsi = large.msi\n' \
    >"$work/large.manifest"
start=$(date +%s)
"$wine_run" "$prefix" "$packer" "$launcher" "$work/large.manifest" "$work/setup.exe"
end=$(date +%s)
msi=$(wc -c <"$work/large.msi")
setup=$(wc -c <"$work/setup.exe")
echo "package $msi bytes, setup $setup bytes, packed in $((end - start)) s"
[ "$setup" -lt "$msi" ] || { echo "setup is not smaller than the package"; exit 1; }
