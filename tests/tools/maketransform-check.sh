#!/bin/sh
# maketransform-check.sh WINE_RUN PREFIX MAKETRANSFORM.exe FIXTURE_DIR WORK_DIR
# The command as a user runs it: a transform from a fixture package to its
# German translation (exit code 0, a report line, a transform file that
# olefile reads as one), a changed package that drops a table (exit code 1,
# the reason, no file left) and a wrong call (exit code 2, the usage).
set -eu
wine_run=$1 prefix=$2 tool=$3 fixtures=$4 work=$5/maketransform-$$
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
fail() {
    echo "maketransform-check: $*" >&2
    exit 1
}

code=0
"$wine_run" "$prefix" "$tool" "$fixtures/recorder-a.msi" \
    "$fixtures/translations/recorder-a_1031.msi" "$work/de.mst" >"$work/out.txt" 2>&1 || code=$?
cat "$work/out.txt"
[ "$code" -eq 0 ] || fail "exit code $code for a translation"
grep -q "bytes, code page 1252, 1 table(s) changed, 0 added, 1 row(s) inserted, 2 updated" \
    "$work/out.txt" || fail "unexpected report"
/usr/bin/python3 -c "import olefile, sys; sys.exit(0 if olefile.isOleFile(sys.argv[1]) else 1)" \
    "$work/de.mst" || fail "de.mst is no compound file"

cp "$fixtures/recorder-a.msi" "$work/dropped.msi"
msibuild "$work/dropped.msi" -q "DROP TABLE \`Registry\`"
code=0
"$wine_run" "$prefix" "$tool" "$fixtures/recorder-a.msi" "$work/dropped.msi" "$work/x.mst" \
    >"$work/out.txt" 2>&1 || code=$?
cat "$work/out.txt"
[ "$code" -eq 1 ] || fail "exit code $code for a dropped table"
grep -q "table Registry is missing" "$work/out.txt" || fail "no reason given"
[ ! -e "$work/x.mst" ] || fail "a refused transform left a file"

code=0
"$wine_run" "$prefix" "$tool" only-one.msi >"$work/out.txt" 2>&1 || code=$?
[ "$code" -eq 2 ] || fail "exit code $code for a usage error"
grep -q "usage: maketransform" "$work/out.txt" || fail "no usage text"
echo "maketransform: translation, refusal and usage text as expected"
