#!/bin/sh
# make-packages.sh OUTDIR
# Builds the sample setup's packages from the .wxs sources in this folder
# into OUTDIR (desktop.msi, tools.msi, help.msi), their translations from
# translations.txt (desktop_1031.msi, ...) and puts the manifest and the
# icon beside them, so that the packer finds everything the manifest names.
# Needs wixl and msibuild (msitools); no Wine.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: make-packages.sh OUTDIR}
mkdir -p "$out"
cp "$here/sample.manifest" "$here/sample.ico" "$out/"
for name in desktop tools help; do
    wxs=$here/$name.wxs
    # wixl draws a new package code on every build; the package's own
    # Package Id and name go into the summary information instead.
    code=$(sed -n 's/.*<Package Id="\({[0-9A-F-]*}\)".*/\1/p' "$wxs")
    title=$(sed -n 's/.*Description="\([^"]*\)".*/\1/p' "$wxs")
    if [ -z "$code" ] || [ -z "$title" ]; then
        echo "make-packages: $wxs lacks a Package Id or Description" >&2
        exit 1
    fi
    # wixl takes file sources relative to the current folder.
    (cd "$here" && wixl -a x86 -o "$out/$name.msi.tmp" "$wxs")
    msibuild "$out/$name.msi.tmp" -s "$title" Tarsyn "Intel;1033" "$code"
    mv "$out/$name.msi.tmp" "$out/$name.msi"
done
# The translated copies the manifest names as language transforms.
grep -v '^#' "$here/translations.txt" | grep . |
    while IFS='|' read -r name language codepage product greeting; do
        "$here/../tools/make-translation.sh" "$out/$name.msi" "$out/${name}_$language.msi" \
            "$codepage" "ProductName=$product" "ProductLanguage=$language" "GREETING=$greeting"
    done
