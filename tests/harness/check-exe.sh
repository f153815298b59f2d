#!/bin/sh
# check-exe.sh EXE: fails unless EXE is a GUI-subsystem PE that imports no
# compiler runtime DLL (the C and C++ runtimes must be linked statically) and
# whose load-time imports are all KnownDLLs. Windows maps a KnownDLL from
# System32 whatever lies beside the program; any other DLL the loader would
# first look for in the program's own folder (Downloads), before the entry
# point could restrict the search. Such DLLs must be delay-loaded
# (cmake/delay_load.cmake).
set -eu
dump=$(i686-w64-mingw32-objdump -p "$1")
echo "$dump" | grep -q 'Subsystem.*(Windows GUI)' || { echo "$1: not a GUI program"; exit 1; }
runtime=$(echo "$dump" | grep 'DLL Name' | grep -Ei 'libstdc|libgcc|winpthread|ucrtbase|vcruntime' || true)
if [ -n "$runtime" ]; then
    echo "$1 imports runtime DLLs:"; echo "$runtime"; exit 1
fi
# Load-time imports: the "DLL Name" lines of the import table (objdump lists
# no delay-load imports there).
imports=$(echo "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
# KnownDLLs (comdlg32 for the file dialogs of the server pages).
allowed='kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll msvcrt.dll comctl32.dll
ole32.dll oleaut32.dll shlwapi.dll comdlg32.dll'
status=0
for dll in $imports; do
    case " $(echo $allowed) " in
    *" $dll "*) ;;
    *) echo "$1 imports $dll at load time: not a KnownDLL, a copy beside the program would be loaded"
       status=1 ;;
    esac
done
echo "load-time imports:"; echo "$imports"
exit $status
