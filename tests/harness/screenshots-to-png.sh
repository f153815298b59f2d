#!/bin/sh
# screenshots-to-png.sh DIR: turns the wizard window captures (*.bmp) that
# the Wine test saved in DIR into PNG files beside them, and lists them.
set -eu
dir=${1:?usage: screenshots-to-png.sh DIR}
found=0
for bmp in "$dir"/*.bmp; do
    [ -f "$bmp" ] || continue
    convert "$bmp" "${bmp%.bmp}.png"
    echo "screenshot: ${bmp%.bmp}.png"
    found=1
done
if [ "$found" = 0 ]; then
    echo "no screenshots in $dir" >&2
    exit 1
fi
