#!/bin/sh
# check-exe.sh EXE: fails unless EXE is a GUI-subsystem PE that imports no
# compiler runtime DLL (the C and C++ runtimes must be linked statically).
set -eu
dump=$(i686-w64-mingw32-objdump -p "$1")
echo "$dump" | grep -q 'Subsystem.*(Windows GUI)' || { echo "$1: not a GUI program"; exit 1; }
runtime=$(echo "$dump" | grep 'DLL Name' | grep -Ei 'libstdc|libgcc|winpthread|ucrtbase|vcruntime' || true)
if [ -n "$runtime" ]; then
    echo "$1 imports runtime DLLs:"; echo "$runtime"; exit 1
fi
echo "$dump" | grep 'DLL Name'
