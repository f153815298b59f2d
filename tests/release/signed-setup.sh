#!/bin/sh
# signed-setup.sh SOURCE_DIR PACKER LAUNCHER WORK_DIR PREFIX
#
# The way a release is signed: the sample's main package is packed into the
# launcher, the finished setup is signed with osslsigncode using a throw-away
# self-signed certificate made by openssl, the signature verifies, and the
# signed setup installs quietly (and removes the product again). The packer
# refuses the signed setup as a launcher and leaves no output behind.
set -eu
source_dir=$1
packer=$2
launcher=$3
work=$4
prefix=$5
run="$source_dir/tests/harness/wine-run.sh"
key='HKLM\Software\Tarsyn\Samples\Desktop'

fail() {
    echo "signed-setup: $*"
    exit 1
}

rm -rf "$work"
"$source_dir/samples/make-packages.sh" "$work" >/dev/null
printf 'form = single-language\nlanguage = 1033\nos = 6.1\n[package]\nmsi = desktop.msi\n' \
    >"$work/one.manifest"
"$run" "$prefix" "$packer" "$launcher" "$work/one.manifest" "$work/setup.exe" >"$work/packer.txt" 2>&1 ||
    { cat "$work/packer.txt"; fail "packing failed"; }

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Tarsyn Test Signing" \
    -addext extendedKeyUsage=codeSigning -keyout "$work/key.pem" -out "$work/cert.pem" \
    >/dev/null 2>&1 || fail "openssl could not make the certificate"
osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -n "Tarsyn Sample Setup" \
    -h sha256 -in "$work/setup.exe" -out "$work/setup-signed.exe" >"$work/sign.txt" 2>&1 ||
    { cat "$work/sign.txt"; fail "osslsigncode sign failed"; }
osslsigncode verify -in "$work/setup-signed.exe" -CAfile "$work/cert.pem" >"$work/verify.txt" 2>&1 ||
    { cat "$work/verify.txt"; fail "the signature does not verify"; }
grep -q 'Signature verification: ok' "$work/verify.txt" || { cat "$work/verify.txt"; fail "no verified signature"; }
echo "signed and verified: $work/setup-signed.exe"

# Writing resources into a signed program would break its signature.
status=0
"$run" "$prefix" "$packer" "$work/setup-signed.exe" "$work/one.manifest" "$work/repacked.exe" \
    >"$work/repack.txt" 2>&1 || status=$?
[ "$status" -eq 1 ] || { cat "$work/repack.txt"; fail "packer accepted a signed launcher (exit $status)"; }
grep -q 'already signed' "$work/repack.txt" || { cat "$work/repack.txt"; fail "packer's refusal does not say why"; }
[ ! -e "$work/repacked.exe" ] || fail "packer left an output after refusing"
echo "packer refused the signed launcher: $(cat "$work/repack.txt")"

status=0
"$run" "$prefix" "$work/setup-signed.exe" /qn || status=$?
[ "$status" -eq 0 ] || fail "the signed setup ended with $status"
WINEPREFIX=$prefix WINEDEBUG=-all wine reg query "$key" /v InstalledFromLauncher >"$work/reg.txt" 2>&1 ||
    { cat "$work/reg.txt"; fail "the product's registry values are missing after the install"; }
grep -q 'Yes' "$work/reg.txt" || { cat "$work/reg.txt"; fail "the product was not installed by the launcher"; }
# The sample products carry an icon for their Add/Remove Programs entry;
# Windows Installer caches it below its own folder and names it there.
WINEPREFIX=$prefix WINEDEBUG=-all wine reg query 'HKLM\Software\Classes\Installer\Products' /s \
    >"$work/products.txt" 2>&1 || true
grep -q 'ProductIcon.*{6A4E1C2B-3F5D-4E7A-8B9C-0D1E2F3A4B5C}\\product\.ico' "$work/products.txt" ||
    { cat "$work/products.txt"; fail "the installed product has no icon for its uninstall entry"; }
echo "the signed setup installed the product, with its icon"

status=0
"$run" "$prefix" "$work/setup-signed.exe" /x /qn || status=$?
[ "$status" -eq 0 ] || fail "removal through the signed setup ended with $status"
if WINEPREFIX=$prefix WINEDEBUG=-all wine reg query "$key" /v InstalledFromLauncher >/dev/null 2>&1; then
    fail "the product is still there after its removal"
fi
echo "and removed it again"
