#!/bin/sh
# make-translation.sh BASE.msi OUTPUT.msi CODEPAGE PROPERTY=VALUE...
#
# Writes a translated copy of a package, as a translator delivers one: the
# database code page set to CODEPAGE (1252 for German, Spanish and French,
# 932 for Japanese) and each PROPERTY set to VALUE in the Property table
# (replaced when the row exists, added when it does not), for example
# ProductName=... ProductLanguage=1031. Values are given in UTF-8; msibuild
# stores them in the code page. Named as a language's transform in a packer
# manifest, the copy becomes the transform from BASE.msi to it. Needs
# msitools (msiinfo, msibuild); no Wine.
set -eu
[ $# -ge 3 ] || {
    sed -n '2,11s/^# \{0,1\}//p' "$0" >&2
    exit 2
}
base=$1 out=$2 codepage=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$base" "$work/translated.msi"
printf '\r\n\r\n%s\t_ForceCodepage\r\n' "$codepage" >"$work/_ForceCodepage.idt"
for assignment in "$@"; do
    printf '%s\n' "$assignment"
done >"$work/assignments"
# Rows of the table (after its three header lines) take the new values; the
# properties it lacks are added at the end. Lines end in CR LF, as msibuild
# reads them.
msiinfo export "$base" Property | tr -d '\r' |
    awk -F '\t' -v OFS='\t' -v ORS='\r\n' '
        FNR == NR {
            n = index($0, "=")
            value[substr($0, 1, n - 1)] = substr($0, n + 1)
            order[++count] = substr($0, 1, n - 1)
            next
        }
        FNR > 3 && ($1 in value) { $2 = value[$1]; done[$1] = 1 }
        { print }
        END {
            for (i = 1; i <= count; ++i) {
                if (!(order[i] in done)) print order[i], value[order[i]]
            }
        }' "$work/assignments" - >"$work/Property.idt"
(cd "$work" && msibuild translated.msi -i _ForceCodepage.idt && msibuild translated.msi -i Property.idt)
mv "$work/translated.msi" "$out"
