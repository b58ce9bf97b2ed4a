#!/usr/bin/env bash
# The packages as users get them: builds the Debian package from a build made the way a
# newcomer builds any CMake project (`cmake -S . -B build/plain && cmake --build build/plain`:
# CMake's default generator, no preset, everything built, the manual page included) and the
# Windows zip from the win32 build, and tries both. Run as root on a machine without refhost
# installed; part of the test command, and runs alone as well (it builds what it needs).
#
# Debian: lintian, Debian's package checker, must find no error and no warning in the package
# and its debug package; the package's binaries are stripped, and the debug package holds, for
# each of them, the debug information under its build ID. Both packages are installed with
# dpkg -i; the installed refhost tells its version and verifies a sample logbook against the
# loopback report service over HTTPS with the folders an installed refhost uses (the TLS
# library files in its library folder, the settings and the downloads in the user's folders);
# then both are removed and purged, and none of their files, nor any folder they made, may be
# left.
# Windows: the zip holds the DLL, README.txt and LICENSE.txt; the DLL is, byte for byte, the
# one the Wine suite tests, carries no debug section and names, with its checksum,
# Corvane.ext.debug beside the zip, which holds its debug information; the DLL's export
# directory and version resource are checked with objdump, the resource is read under Wine
# through GetFileVersionInfoW.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/report-service.sh

bash scripts/install-deps.sh
bash scripts/install-wine.sh

jobs=$(nproc)
work=$(mktemp -d)
cleanup() { stop_report_service; rm -rf "$work"; }
trap cleanup EXIT

section() { printf '\n== %s ==\n' "$1"; }
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# The one version, as the build wrote it.
version_of() {
    sed -n 's/^#define CORVANE_VERSION_TEXT "\(.*\)"$/\1/p' "$1/generated/Platform/Version.h"
}

section "Plain build"
plain=$root/build/plain
cmake -S . -B "$plain" >/dev/null
cmake --build "$plain" -j "$jobs"

section "Debian package"
version=$(version_of "$plain")
# The package's own changelog has an entry for the version it carries.
latest=$(dpkg-parsechangelog -l packaging/changelog.in -S Version)
[[ $latest == "$version" ]] || fail "packaging/changelog.in begins with $latest, not $version"
rm -f "$plain"/refhost_*.deb "$plain"/refhost-dbgsym_*.ddeb
(cd "$plain" && cpack -G DEB)
deb=$plain/refhost_${version}_amd64.deb
ddeb=$plain/refhost-dbgsym_${version}_amd64.ddeb
[[ -f $deb && -f $ddeb ]] || fail "no package $deb and debug package $ddeb"
for package in "$deb" "$ddeb"; do
    echo "   $(basename "$package"):"
    dpkg-deb --info "$package" | sed -n 's/^ \(Package\|Version\|Depends\|Section\):/   \1:/p'
    dpkg-deb --contents "$package"
done
echo "   lintian $(basename "$deb") $(basename "$ddeb"):"
lintian --display-info --fail-on error,warning "$deb" "$ddeb" | sed 's/^/   /' ||
    fail "lintian finds errors or warnings in $deb or $ddeb"
echo "   lintian: no error, no warning"

# Each binary of the package: stripped, and its debug information in the debug package under
# its build ID, where a debugger looks for it.
dpkg-deb --extract "$deb" "$work/deb"
dpkg-deb --extract "$ddeb" "$work/ddeb"
while read -r binary; do
    id=$(readelf -n "$binary" 2>/dev/null | sed -n 's/^ *Build ID: \([0-9a-f]*\)$/\1/p')
    [[ -n $id ]] || fail "$binary has no build ID"
    debug=$work/ddeb/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
    sections=$(readelf -S "$binary")
    [[ $sections != *" .debug_"* && $sections != *" .symtab "* ]] || fail "$binary is not stripped"
    [[ -f $debug && $(readelf -S "$debug" 2>/dev/null) == *" .debug_info "* ]] ||
        fail "no debug information for $binary in the debug package"
    echo "   ${binary#"$work/deb"}: stripped, debug information ${debug#"$work/ddeb"}"
done < <(find "$work/deb" -type f -exec sh -c 'file -b "$1" | grep -q ^ELF' sh {} \; -print)

# What dpkg holds of the two packages: nothing, or "... not-installed", when they are neither
# installed nor have left configuration files.
dpkg_status() {
    dpkg-query -W -f='${Package}: ${Status} ' refhost refhost-dbgsym 2>/dev/null || true
}
unknown_to_dpkg() { [[ -z $(dpkg_status | sed 's/[a-z-]*: [a-z]* ok not-installed //g') ]]; }

unknown_to_dpkg || fail "dpkg holds refhost already ($(dpkg_status)); purge it first"
# What of the packages' paths the machine has before: only those may remain afterwards.
mapfile -t paths < <(for package in "$deb" "$ddeb"; do dpkg-deb --contents "$package"; done |
    awk '{print $6}' | sed 's|^\.||; s|/$||' | sort -u)
existing=()
for path in "${paths[@]}"; do
    [[ -e $path || -L $path ]] && existing+=("$path")
done

dpkg -i "$deb" "$ddeb"
trap 'dpkg --purge refhost-dbgsym refhost >/dev/null 2>&1 || true; cleanup' EXIT

installed=$(refhost --version)
echo "   installed: $(command -v refhost): $installed"
[[ $installed == "refhost $version" ]] || fail "refhost --version: $installed"
gzip -t /usr/share/man/man1/refhost.1.gz || fail "no manual page"
id=$(readelf -n /usr/bin/refhost 2>/dev/null | sed -n 's/^ *Build ID: \([0-9a-f]*\)$/\1/p')
[[ -f /usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug ]] ||
    fail "the installed debug package holds nothing for /usr/bin/refhost"

# A verification as an installed refhost runs it: a user's own folders (here in $work), the
# library folder as the application folder. The service's throwaway authority is trusted through
# the application folder's certificate bundle for this run only.
"$plain/Tools/SampleData/samplegen" --log "$work/log.adi" --report "$work/report.adi" \
    --call DL1ABC >/dev/null
refhost import --db "$work/log.sqlite" --log Main "$work/log.adi"
bash Tools/make-test-certs.sh "$work/certs"
bundle=/usr/lib/corvane/curl-ca-bundle.crt
cp "$work/certs/ca.pem" "$bundle"
start_report_service "$plain/Tools/ReportFixture/reportfixture" "$work/service.out" \
    "$work/service.err" --report "$work/report.adi" --cert "$work/certs/server.pem" \
    --key "$work/certs/server.key" --idle 60 --limit 300
(umask 077 && echo demo-password >"$work/password")
mkdir -p -m 700 "$work/runtime"
status=0
env XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" \
    QT_QPA_PLATFORM=offscreen refhost verify --db "$work/log.sqlite" --log Main \
    --operator DL1ABC --login dl1abc --password-file "$work/password" \
    --resource "https://127.0.0.1:$service_port/lotwuser/lotwreport.adi" \
    >"$work/verify.out" 2>&1 || status=$?
rm -f "$bundle"
stop_report_service
sed 's/^/   /' "$work/verify.out"
((status == 0)) || fail "the installed refhost verify ended with status $status"
[[ -f $work/config/refhost/refhost.ini && -f $work/data/refhost/refhost.log ]] ||
    fail "the installed refhost kept its settings or journal elsewhere"
marked=$(refhost query --db "$work/log.sqlite" \
    "SELECT COUNT(*) AS CNT FROM LOGS WHERE LOTWSENT=TRUE" | sed -n 2p)
((marked > 0)) || fail "the verification marked no QSO"
echo "   installed refhost verify: $marked QSOs marked uploaded to LoTW"

dpkg -r refhost-dbgsym refhost
dpkg --purge refhost-dbgsym refhost
trap cleanup EXIT
unknown_to_dpkg || fail "dpkg still holds refhost: $(dpkg_status)"
left=()
for path in "${paths[@]}"; do
    [[ -e $path || -L $path ]] || continue
    [[ " ${existing[*]} " == *" $path "* ]] || left+=("$path")
done
((${#left[@]} == 0)) || fail "left behind: ${left[*]}"
echo "   removed and purged: nothing of the packages is left"

section "Windows package"
win32=$root/build/win32
cmake --preset win32 -DCORVANE_NATIVE_BUILD="$root/build/dev" >/dev/null
cmake --build --preset win32 -j "$jobs" --target packaged VersionInfoProbe
rm -f "$win32"/Corvane-*-win32.zip "$win32"/Corvane.ext.debug
(cd "$win32" && cpack -G ZIP)
zip=$win32/Corvane-${version}-win32.zip
debug=$win32/Corvane.ext.debug
[[ -f $zip && -f $debug ]] || fail "no package $zip and debug information $debug beside it"
unzip -lv "$zip"
ls -l "$debug"
unzip -q "$zip" -d "$work/zip"
folder=$work/zip/Corvane-${version}-win32
listed=$(cd "$folder" && find . -type f | sort | tr '\n' ' ')
[[ $listed == "./Corvane.ext ./LICENSE.txt ./README.txt " ]] || fail "the zip holds: $listed"
dll=$folder/Corvane.ext
cmp "$dll" "$win32/bin/Corvane.ext" || fail "the zip's DLL is not the one the Wine suite tests"
# Stripped: no debug section, no symbol table; its .gnu_debuglink section names the file of
# its debug information, then (from a four-byte boundary) that file's CRC-32, which is also
# the checksum in the last eight bytes of a gzip stream.
sections=$(i686-w64-mingw32-objdump -h "$dll")
echo "$sections"
[[ $sections != *" .debug_"* ]] || fail "the zip's DLL carries debug sections"
[[ $(i686-w64-mingw32-objdump -t "$dll") != *"[ "* ]] || fail "the zip's DLL carries symbols"
[[ $(i686-w64-mingw32-objdump -h "$debug") == *" .debug_info "* ]] ||
    fail "no debug information in $debug"
link=$(i686-w64-mingw32-objdump -s -j .gnu_debuglink "$dll" | sed -n 's/^ [0-9a-f]\{8\} //p' |
    cut -c1-35 | tr -d ' \n')
name=$(printf 'Corvane.ext.debug\0' | od -An -tx1 | tr -d ' \n')
crc=$(gzip -c "$debug" | tail -c 8 | head -c 4 | od -An -tx1 | tr -d ' \n')
[[ $link == "$name"* && ${link: -8} == "$crc" ]] ||
    fail "the DLL's debug link ($link) does not name Corvane.ext.debug with its CRC-32 $crc"
echo "   stripped; its debug link names Corvane.ext.debug beside the zip, CRC-32 $crc"
cmake -DLIBRARY="$dll" -DOBJDUMP=i686-w64-mingw32-objdump -DVERSION="$version" \
    -P tests/frame/CheckDllExports.cmake
echo "   objdump: exports and version resource as expected"
export WINEPREFIX=$win32/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
echo "   GetFileVersionInfoW under Wine:"
bash tests/win32/version-resource-test.sh "$win32/bin/VersionInfoProbe.exe" "$dll" \
    "$win32/tests/win32/VersionResource.expected" | sed 's/^/   /'
wineserver -k >/dev/null 2>&1 || true

echo
echo "Packages built and tried: $(basename "$deb"), $(basename "$zip")"
