#!/bin/sh
# setup-size.sh SETUP.exe [LIMIT_KB]
#
# Prints the sections of a launcher with their sizes in the file, then the
# code size (every section with bytes in the file except the resources and
# debug information) and the resource size. With LIMIT_KB, exits 1 when the
# code size is above LIMIT_KB kilobytes (1 KB = 1024 bytes).
set -eu
exe=${1:?usage: setup-size.sh SETUP.exe [LIMIT_KB]}
limit_kb=${2:-}
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}

# objdump -h gives each section on one line (index, name, size in hex, ...)
# and its flags on the next; only sections flagged CONTENTS take file bytes.
"$objdump" -h "$exe" | awk -v limit_kb="$limit_kb" -v exe="$exe" '
    function hex(text,    i, value) {
        value = 0
        for (i = 1; i <= length(text); i++)
            value = value * 16 + index("0123456789abcdef", tolower(substr(text, i, 1))) - 1
        return value
    }
    $1 ~ /^[0-9]+$/ { name = $2; size = hex($3); next }
    name != "" {
        if ($0 ~ /CONTENTS/) {
            kind = "code"
            if (name == ".rsrc") kind = "resources"
            else if (name ~ /^\.(debug|zdebug|gnu_debuglink)/) kind = "debug"
            printf "%-16s %9d bytes  %s\n", name, size, kind
            total[kind] += size
        }
        name = ""
    }
    END {
        printf "code size: %d bytes (%.1f KB)\n", total["code"], total["code"] / 1024
        printf "resources: %d bytes (%.1f KB)\n", total["resources"], total["resources"] / 1024
        if (total["debug"] > 0) printf "debug: %d bytes\n", total["debug"]
        if (limit_kb != "" && total["code"] > limit_kb * 1024) {
            printf "%s: code size %.1f KB is above the limit of %d KB\n", exe, total["code"] / 1024, limit_kb
            exit 1
        }
    }'
