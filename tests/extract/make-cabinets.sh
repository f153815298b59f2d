#!/bin/sh
# make-cabinets.sh OUTDIR
#
# Builds the package resources the cabinet extractor tests embed: MSZIP
# cabinets made with gcab, each behind a 4-byte little-endian length prefix
# as a launcher carries its packages, plus damaged variants of them.
set -eu
out=$1
work=$out/work
rm -rf "$work"
mkdir -p "$work/sub" "$work/pair"

# le32 N: N as four little-endian bytes.
le32() {
    printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $(($1 & 255)) $(($1 >> 8 & 255)) \
        $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"
}
size_of() { wc -c <"$1" | tr -d ' '; }
# resource CAB PREFIX OUT: the prefix, then the cabinet.
resource() {
    { le32 "$2"; cat "$1"; } >"$3"
}

# Partly compressible content, about 300 KB, with a fixed time stamp that
# the tests compare with the extracted file's creation time.
i=0
while [ $i -lt 3000 ]; do
    echo "row $i $((i * 7919 % 104729)) $((i * i % 65521)) payload line of the test package"
    i=$((i + 1))
done >"$work/package.msi"
head -c 60000 /dev/urandom >>"$work/package.msi"
printf 'read me\r\n' >"$work/readme.txt"
export TZ=UTC
touch -d '2020-05-17 13:45:30' "$work/package.msi" "$work/readme.txt"

(cd "$work" && gcab -c -z -n good.cab package.msi readme.txt)
good=$work/good.cab
n=$(size_of "$good")
resource "$good" "$n" "$out/good.bin"

# A prefix smaller than the resource: trailing bytes that are never read.
{ le32 "$n"; cat "$good"; head -c 4096 /dev/urandom; } >"$out/trailing.bin"
# A prefix 16 bytes short of the cabinet: the cabinet is cut there.
resource "$good" $((n - 16)) "$out/short-prefix.bin"
# A prefix larger than the resource.
resource "$good" $((n + 100)) "$out/long-prefix.bin"
# Truncated: half the cabinet, with a prefix that matches the half.
half=$((n / 2))
head -c "$half" "$good" >"$work/half.cab"
resource "$work/half.cab" "$half" "$out/truncated.bin"
# Corrupted data: the first data block's compressed bytes (after the block
# header and the MSZIP signature) overwritten. The folder entry at offset 36
# holds the offset of the first data block.
data=$(od -A n -t u4 -j 36 -N 4 "$good" | tr -d ' ')
cp "$good" "$work/corrupt.cab"
head -c 512 /dev/zero | tr '\000' '\377' |
    dd of="$work/corrupt.cab" bs=1 seek=$((data + 8 + 2)) conv=notrunc status=none
resource "$work/corrupt.cab" "$n" "$out/corrupt.bin"

# A file stored with a folder part ("sub\\a.msi": gcab without -n).
printf 'inner package\r\n' >"$work/sub/a.msi"
(cd "$work" && gcab -c -z folders.cab sub/a.msi)
resource "$work/folders.cab" "$(size_of "$work/folders.cab")" "$out/folders.bin"

# Two packages in one cabinet.
printf 'first\r\n' >"$work/pair/one.msi"
printf 'second\r\n' >"$work/pair/two.msi"
(cd "$work/pair" && gcab -c -z -n ../pair.cab one.msi two.msi)
resource "$work/pair.cab" "$(size_of "$work/pair.cab")" "$out/pair.bin"

# 4 MB of zeros: a tiny cabinet that does not fit a 2 MB disk.
head -c 4194304 /dev/zero >"$work/big.msi"
(cd "$work" && gcab -c -z -n big.cab big.msi)
resource "$work/big.cab" "$(size_of "$work/big.cab")" "$out/big.bin"

# A language transform resource (its content is copied unchanged).
printf 'transform for 1041\r\n' >"$out/transform_ja.bin"

# Plain cabinet for the test that puts a same-named file on disk, and the
# content the extracted package must match.
cp "$good" "$out/Package.cab"
cp "$work/package.msi" "$out/package.expected"
rm -rf "$work"
