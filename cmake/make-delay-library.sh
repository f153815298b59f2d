#!/bin/sh
# make-delay-library.sh NM DLLTOOL IMPORT_LIBRARY DLL_NAME OUTPUT
# Writes a delay-load import library OUTPUT for DLL_NAME that offers every
# function the ordinary import library IMPORT_LIBRARY offers: the DLL is then
# loaded on the first call into it instead of by the Windows loader before
# the program starts.
set -eu
nm=$1 dlltool=$2 import=$3 dll=$4 output=$5
def=$output.def
{
    echo "LIBRARY $dll"
    echo "EXPORTS"
    "$nm" "$import" | sed -n 's/^.* I __imp__\(.*\)$/\1/p' | sort -u
} >"$def"
"$dlltool" --kill-at --input-def "$def" --dllname "$dll" --output-delaylib "$output"
