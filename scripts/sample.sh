#!/bin/sh
# sample.sh [--interactive | [--] SETUP_ARGUMENTS...]
#
# Installs what is missing, builds setup.exe and the packer (the build tree's
# Windows configuration), makes the sample setup from samples/ (wixl builds
# the three packages, the packer adds them to the launcher) and runs it under
# Wine, in its own prefix inside the build tree, on a private Xvfb display:
#
#   (no arguments)   installs the sample set quietly with a verbose log,
#                    reports what setup.exe installed, removes it again and
#                    reports that it is gone;
#   --interactive    the same with the wizard shown: wizard_walker.exe (built
#                    with the Windows tests) presses Next on every page and
#                    saves a screenshot of each, kept as PNG;
#   [--] ARGS...     runs setup.exe once with ARGS (e.g. "-- /x /qn") and
#                    reports the exit code and the products' state.
#
# Exits non-zero when the build, the packing, the installation or the removal
# failed, or when the products are not in the state the exit code claims.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build_root=${BUILD_ROOT:-$root/build}
harness=$root/tests/harness

usage() { # EXIT-CODE
    sed -n '2,17s/^# \{0,1\}//p' "$0" >&2
    exit "$1"
}

case ${1:-} in
-h | --help) usage 0 ;;
esac

# Everything below talks to Wine, and the launcher makes windows even when it
# runs quietly: run the whole job on one private X display (24-bit, so that
# the screenshots keep their colours). install-deps.sh brings xvfb-run.
if [ -z "${SAMPLE_ON_XVFB:-}" ]; then
    "$root/scripts/install-deps.sh"
    export SAMPLE_ON_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

mode=quiet
case ${1:-} in
"") ;;
--interactive)
    mode=interactive
    shift
    [ $# -eq 0 ] || usage 2
    ;;
--)
    mode=expert
    shift
    [ $# -gt 0 ] || usage 2
    ;;
-*) usage 2 ;;
*) mode=expert ;;
esac

win=$build_root/windows
sample=$win/sample
prefix=$win/wineprefix-sample
mkdir -p "$win"

say() {
    printf '%s\n' "$*"
}

# Only what the sample needs is built: setup.exe, the packer and, for the
# interactive run, the wizard walker of the Windows tests. The configuration
# is the one scripts/build.sh makes.
targets="setup packer"
[ "$mode" != interactive ] || targets="$targets wizard_walker"
say "Building $targets in $win"
say "  (minutes on a fresh machine; output in $win/sample-build.log)"
if ! {
    if [ ! -f "$win/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
    fi
    # shellcheck disable=SC2086 # one word per target
    cmake --build "$win" -j "${JOBS:-$(nproc)}" --target $targets
} >"$win/sample-build.log" 2>&1; then
    tail -n 30 "$win/sample-build.log"
    say "The build failed; see $win/sample-build.log"
    exit 1
fi

# --- Helpers ----------------------------------------------------------------

# Windows path of a file below the Unix root (Wine's drive Z:).
windows_path() {
    printf 'Z:%s\n' "$1" | tr / '\134'
}

# Unix path of a C: path inside the sample prefix.
prefix_path() {
    printf '%s\n' "$1" | sed -e 's|^[Cc]:|drive_c|' -e 's|\\|/|g' -e "s|^|$prefix/|"
}

wine_in_prefix() {
    "$harness/wine-run.sh" "$prefix" "$@"
}

msi_property() { # MSI NAME
    msiinfo export "$sample/$1" Property | tr -d '\r' |
        awk -F '\t' -v n="$2" '$1 == n { print $2 }'
}

# The registry key (below HKLM) that a sample package writes its values to.
msi_registry_key() { # MSI
    msiinfo export "$sample/$1" Registry | tr -d '\r' |
        awk -F '\t' 'NR > 3 { print $3; exit }'
}

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# The registry as the report sees it: one "reg query /s" per key tree (each
# Wine start costs about half a second), kept as "key<TAB>name<TAB>value".
registry=$win/sample-registry.txt
take_registry_snapshot() {
    : >"$registry"
    for tree in "$uninstall_key" 'HKLM\Software\Tarsyn'; do
        # reg writes into a pipe in the console's OEM code page (850).
        wine_in_prefix reg query "$tree" /s 2>/dev/null | tr -d '\r' | iconv -f CP850 -t UTF-8 |
            awk '/^HKEY_LOCAL_MACHINE\\/ { key = "HKLM" substr($0, 19); next }
                 /^    [^ ]/ {
                     sub(/^    /, "")
                     n = index($0, "    REG_")
                     if (n == 0) next
                     value = substr($0, n + 4)
                     sub(/^REG_[A-Z_]+ */, "", value)
                     printf "%s\t%s\t%s\n", key, substr($0, 1, n - 1), value
                 }' >>"$registry" || true
    done
}

# The values of one key in the last snapshot as "name<TAB>value" lines. The
# key goes through the environment (awk -v would eat its backslashes), and
# registry keys compare without regard to case.
registry_values() { # KEY
    KEY=$1 awk -F '\t' 'tolower($1) == tolower(ENVIRON["KEY"]) { printf "%s\t%s\n", $2, $3 }' "$registry"
}

exit_meaning() { # CODE
    case $1 in
    0) say "success" ;;
    1) say "the setup is corrupted" ;;
    2) say "installation failed" ;;
    3) say "cancelled by the user" ;;
    4) say "incompatible Windows version" ;;
    5) say "Direct2D not found" ;;
    6) say "another setup was already running" ;;
    7) say "administrator rights required" ;;
    8) say "another version is installed, or its removal was declined" ;;
    10) say "64-bit product on a 32-bit Windows" ;;
    11) say "the disk is full" ;;
    13) say "a package has no package code" ;;
    1602) say "cancelled by the user (Windows Installer)" ;;
    1603) say "fatal error during installation (Windows Installer)" ;;
    1618) say "another installation is in progress (Windows Installer)" ;;
    1620) say "a package could not be opened (Windows Installer)" ;;
    1625) say "forbidden by system policy (Windows Installer)" ;;
    1633) say "platform not supported (Windows Installer)" ;;
    1638) say "another version is already installed (Windows Installer)" ;;
    3010) say "success, restart required" ;;
    *) say "see the log" ;;
    esac
}

# --- Making the sample setup ------------------------------------------------

rm -rf "$sample"
"$root/samples/make-packages.sh" "$sample"
"$harness/wine-prefix.sh" start "$prefix"
trap '"$harness/wine-prefix.sh" stop "$prefix"' EXIT
trap 'exit 130' INT TERM
packer_code=0
wine_in_prefix "$win/tools/packer/packer.exe" "$win/app/setup.exe" "$sample/sample.manifest" \
    "$sample/setup.exe" >"$sample/packer.txt" 2>&1 || packer_code=$?
if [ "$packer_code" -ne 0 ]; then
    cat "$sample/packer.txt"
    say "The packer failed with exit code $packer_code"
    exit 1
fi

# The packages' .msi files in manifest order (package 0 first).
packages=$(sed -n 's/^msi *= *//p' "$sample/sample.manifest")
package_count=$(printf '%s\n' "$packages" | grep -c .)
main_msi=$(printf '%s\n' "$packages" | head -n 1)
main_product_code=$(msi_property "$main_msi" ProductCode)
# The package code, which names the main package's folder.
main_package_code=$(msiinfo suminfo "$sample/$main_msi" | sed -n 's/^Revision number (UUID): *//p')

# --- Report -----------------------------------------------------------------

# Prints each product with its state and the values it wrote, and leaves the
# number of installed products in $installed_count.
installed_count=0
report_products() {
    take_registry_snapshot
    installed_count=0
    for msi in $packages; do
        name=$(msi_property "$msi" ProductName)
        product_code=$(msi_property "$msi" ProductCode)
        entry=$(registry_values "$uninstall_key\\$product_code")
        if [ -n "$entry" ]; then
            installed=yes
            installed_count=$((installed_count + 1))
            # The name it was installed under: translated in another language.
            shown=$(printf '%s\n' "$entry" | awk -F '\t' '$1 == "DisplayName" { print $2 }')
            [ -z "$shown" ] || name=$shown
        else
            installed=no
        fi
        printf '  %-26s %s  installed: %s\n' "$name" "$product_code" "$installed"
        key="HKLM\\$(msi_registry_key "$msi")"
        values=$(registry_values "$key")
        if [ -z "$values" ]; then
            printf '      %s: no values\n' "$key"
            continue
        fi
        printf '      %s:\n' "$key"
        printf '%s\n' "$values" | awk -F '\t' '{ printf "        %-22s %s\n", $1, $2 }'
        folder=$(printf '%s\n' "$values" | awk -F '\t' '$1 == "InstallFolder" { print $2 }')
        if [ -n "$folder" ] && [ -d "$(prefix_path "$folder")" ]; then
            files=$(find "$(prefix_path "$folder")" -mindepth 1 -maxdepth 1 -exec basename {} \; | paste -sd ' ' -)
            printf '      files in %s: %s\n' "$folder" "$files"
        fi
    done
}

# The main product's Add/Remove Programs entry, from the last snapshot.
report_uninstall_entry() {
    key=$uninstall_key\\$main_product_code
    printf '  Uninstall entry of the main product (%s):\n' "$key"
    values=$(registry_values "$key")
    if [ -z "$values" ]; then
        say "      none"
        return
    fi
    printf '%s\n' "$values" | awk -F '\t' '
        $1 ~ /^(DisplayName|DisplayVersion|Publisher|InstallSource|ModifyPath|UninstallString|WindowsInstaller|DisplayIcon)$/ {
            printf "      %-18s %s\n", $1, ($2 == "" ? "(empty)" : $2)
        }'
}

# The package folders below the all-users data folder.
package_folders() {
    data=$(prefix_path 'C:\ProgramData\Tarsyn')
    [ -d "$data" ] || return 0
    find "$data" -mindepth 1 -maxdepth 1 -type d -exec basename {} \;
}

# The launcher's error lines from a log (its UTF-16 lines and Windows
# Installer's share the file), to explain a failure.
show_log_errors() { # LOG
    [ -f "$1" ] || return 0
    tr -d '\000\r' <"$1" | grep -a 'KOV (c): ERROR' | sed 's/^/  log: /' || true
}

# run_setup TITLE LOG [ARGS...]: runs setup.exe (with /L*v LOG when LOG is
# not empty) and leaves its exit code in $setup_code.
run_setup() {
    title=$1
    log=$2
    shift 2
    if [ -n "$log" ]; then
        set -- "$@" '/L*v' "$(windows_path "$log")"
    fi
    say
    say "$title: setup.exe $*"
    setup_code=0
    wine_in_prefix "$sample/setup.exe" "$@" || setup_code=$?
    say "  exit code $setup_code ($(exit_meaning "$setup_code"))"
}

# wizard_walker.exe's own failures (the wizard did not appear, a page did not
# change in time) end with this code.
walker_failed=100

# run_walker LOG: runs setup.exe with its wizard shown, through
# wizard_walker.exe, which presses Next on every page and saves a screenshot
# of each; leaves the exit code in $setup_code.
run_walker() {
    log=$1
    walker=$(find "$win" -name wizard_walker.exe -type f 2>/dev/null | head -n 1)
    if [ -z "$walker" ]; then
        say "wizard_walker.exe is not in $win: it is built with the Windows tests"
        exit 1
    fi
    shots=$sample/screenshots
    mkdir -p "$shots"
    say
    say "Install with the wizard shown: wizard_walker.exe presses Next on every page"
    say "  setup.exe /L*v $(windows_path "$log")"
    setup_code=0
    wine_in_prefix "$walker" "$(windows_path "$sample/setup.exe")" "$(windows_path "$shots")" \
        '/L*v' "$(windows_path "$log")" >"$sample/walker.txt" 2>&1 || setup_code=$?
    # One line per page: its name, title and enabled buttons.
    tr -d '\r' <"$sample/walker.txt" | sed 's/^/  walker: /'
    if [ "$setup_code" -eq "$walker_failed" ]; then
        say "  wizard_walker.exe failed (exit code $walker_failed); setup.exe's exit code is unknown"
    else
        say "  exit code $setup_code ($(exit_meaning "$setup_code"))"
    fi
    for bmp in "$shots"/*.bmp; do
        [ -f "$bmp" ] || continue
        convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
    done
    say "  screenshots of the wizard pages:"
    find "$shots" -name '*.png' | sort | sed 's/^/      /'
}

failures=0
check_failed() { # TEXT
    say "  CHECK FAILED: $1"
    failures=$((failures + 1))
}

# --- The runs ---------------------------------------------------------------

say
say "Sample setup: $sample/setup.exe ($package_count packages)"
say "Wine prefix:  $prefix"

if [ "$mode" = expert ]; then
    run_setup "Setup" "" "$@"
    report_products
    report_uninstall_entry
    say
    say "Products installed: $installed_count of $package_count"
    exit "$setup_code"
fi

# Sample products left installed (by an expert run, or a run that was
# interrupted) would turn the install into maintenance: start afresh then.
take_registry_snapshot
if [ -n "$(registry_values "$uninstall_key\\$main_product_code")" ] ||
    [ -n "$(awk -F '\t' 'tolower($1) ~ /^hklm\\software\\tarsyn\\samples\\/' "$registry")" ]; then
    say "Sample products from an earlier run are installed: making a fresh prefix"
    "$harness/wine-prefix.sh" stop "$prefix"
    rm -rf "$prefix"
    "$harness/wine-prefix.sh" start "$prefix"
fi

install_log=$sample/install.log
if [ "$mode" = interactive ]; then
    run_walker "$install_log"
else
    run_setup "Install" "$install_log" /qn
fi
install_code=$setup_code
show_log_errors "$install_log"
report_products
if [ "$install_code" -eq 0 ] && [ "$installed_count" -ne "$package_count" ]; then
    check_failed "exit code 0, but not every product is installed"
fi
report_uninstall_entry
say "  log: $install_log"

remove_log=$sample/remove.log
run_setup "Removal" "$remove_log" /x /qn
remove_code=$setup_code
show_log_errors "$remove_log"
report_products
if [ "$remove_code" -eq 0 ] && [ "$installed_count" -ne 0 ]; then
    check_failed "exit code 0, but products are still installed"
fi
# After removing a package set the launcher deletes the main package's folder
# through a batch file that runs once it has ended: give that a moment.
main_folder=$(prefix_path 'C:\ProgramData\Tarsyn')/$main_package_code
tries=0
while [ -d "$main_folder" ] && [ "$tries" -lt 10 ]; do
    sleep 1
    tries=$((tries + 1))
done
left=$(package_folders | paste -sd ' ' -)
say "  package folders kept in C:\\ProgramData\\Tarsyn: ${left:-none}"
say "  log: $remove_log"

say
if [ "$install_code" -ne 0 ]; then
    say "Result: the installation failed (exit code $install_code)"
    exit "$install_code"
fi
if [ "$remove_code" -ne 0 ]; then
    say "Result: the removal failed (exit code $remove_code)"
    exit "$remove_code"
fi
if [ "$failures" -ne 0 ]; then
    say "Result: $failures check(s) failed"
    exit 1
fi
say "Result: the sample set was installed and removed again"
