#!/bin/sh
# check-debug-file.sh PROGRAM.exe...
# Each program is stripped (no debug sections, no symbol table) and names
# its debug file in .gnu_debuglink; that file lies beside it and holds the
# debug information, so a crash address can still be symbolised.
set -eu
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
objcopy=${OBJCOPY:-i686-w64-mingw32-objcopy}
link=$(mktemp)
trap 'rm -f "$link" "$link.exe"' EXIT
for exe in "$@"; do
    if "$objdump" -h "$exe" | grep -q ' \.debug_'; then
        echo "$exe still carries debug sections"
        exit 1
    fi
    if ! "$objdump" -t "$exe" | grep -q 'no symbols'; then
        echo "$exe still carries a symbol table"
        exit 1
    fi
    name=$(basename "$exe").debug
    rm -f "$link"
    "$objcopy" --dump-section .gnu_debuglink="$link" "$exe" "$link.exe" 2>/dev/null || true
    # The section holds the file name, a NUL, padding and a CRC.
    named=$(tr '\0' '\n' <"$link" 2>/dev/null | head -n 1 || true)
    if [ "$named" != "$name" ]; then
        echo "$exe: .gnu_debuglink names '$named', not $name"
        exit 1
    fi
    debug=$(dirname "$exe")/$name
    if ! "$objdump" -h "$debug" | grep -q ' \.debug_info'; then
        echo "$debug holds no debug information"
        exit 1
    fi
    echo "$exe: stripped, debug information in $debug"
done
