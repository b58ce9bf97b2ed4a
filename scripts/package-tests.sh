#!/usr/bin/env bash
# The packages as users get them: builds the Debian package from the release build and the
# Windows zip from the win32 build, and tries both. Run as root on a machine without refhost
# installed; part of the test command, and runs alone as well (it builds what it needs).
#
# Debian: the package is installed with dpkg -i; the installed refhost tells its version and
# verifies a sample logbook against the loopback report service over HTTPS with the folders an
# installed refhost uses (the TLS library files in its library folder, the settings and the
# downloads in the user's folders); then the package is removed and purged, and none of its
# files, nor any folder it made, may be left.
# Windows: the zip holds the DLL, README.txt and LICENSE.txt; the DLL's export directory and
# version resource are checked with objdump, the resource is read under Wine through
# GetFileVersionInfoW, and the DLL is, byte for byte, the one the Wine suite tests.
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

section "Debian package"
release=$root/build/release
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target packaged reportfixture samplegen
version=$(version_of "$release")
rm -f "$release"/refhost_*.deb
(cd "$release" && cpack -G DEB)
deb=$release/refhost_${version}_amd64.deb
[[ -f $deb ]] || fail "no package $deb"
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Depends\|Section\):/   \1:/p'
dpkg-deb --contents "$deb"

# What dpkg holds of refhost: nothing, or "... not-installed", when it is neither installed nor
# has left configuration files.
dpkg_status() { dpkg-query -W -f='${Status}' refhost 2>/dev/null || true; }
unknown_to_dpkg() { [[ -z $(dpkg_status) || $(dpkg_status) == *not-installed ]]; }

unknown_to_dpkg || fail "dpkg holds refhost already ($(dpkg_status)); purge it first"
# What of the package's paths the machine has before: only those may remain afterwards.
mapfile -t paths < <(dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\.||; s|/$||')
existing=()
for path in "${paths[@]}"; do
    [[ -e $path || -L $path ]] && existing+=("$path")
done

dpkg -i "$deb"
trap 'dpkg --purge refhost >/dev/null 2>&1 || true; cleanup' EXIT

installed=$(refhost --version)
echo "   installed: $(command -v refhost): $installed"
[[ $installed == "refhost $version" ]] || fail "refhost --version: $installed"
gzip -t /usr/share/man/man1/refhost.1.gz || fail "no manual page"

# A verification as an installed refhost runs it: a user's own folders (here in $work), the
# library folder as the application folder. The service's throwaway authority is trusted through
# the application folder's certificate bundle for this run only.
"$release/Tools/SampleData/samplegen" --log "$work/log.adi" --report "$work/report.adi" \
    --call DL1ABC >/dev/null
refhost import --db "$work/log.sqlite" --log Main "$work/log.adi"
bash Tools/make-test-certs.sh "$work/certs"
bundle=/usr/lib/corvane/curl-ca-bundle.crt
cp "$work/certs/ca.pem" "$bundle"
start_report_service "$release/Tools/ReportFixture/reportfixture" "$work/service.out" \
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

dpkg -r refhost
dpkg --purge refhost
trap cleanup EXIT
unknown_to_dpkg || fail "dpkg still holds refhost: $(dpkg_status)"
left=()
for path in "${paths[@]}"; do
    [[ -e $path || -L $path ]] || continue
    [[ " ${existing[*]} " == *" $path "* ]] || left+=("$path")
done
((${#left[@]} == 0)) || fail "left behind: ${left[*]}"
echo "   removed and purged: nothing of the package is left"

section "Windows package"
win32=$root/build/win32
cmake --preset win32 -DCORVANE_NATIVE_BUILD="$root/build/dev" >/dev/null
cmake --build --preset win32 -j "$jobs" --target packaged VersionInfoProbe
rm -f "$win32"/Corvane-*-win32.zip
(cd "$win32" && cpack -G ZIP)
zip=$win32/Corvane-${version}-win32.zip
[[ -f $zip ]] || fail "no package $zip"
unzip -l "$zip"
unzip -q "$zip" -d "$work/zip"
folder=$work/zip/Corvane-${version}-win32
listed=$(cd "$folder" && find . -type f | sort | tr '\n' ' ')
[[ $listed == "./Corvane.ext ./LICENSE.txt ./README.txt " ]] || fail "the zip holds: $listed"
dll=$folder/Corvane.ext
cmp "$dll" "$win32/bin/Corvane.ext" || fail "the zip's DLL is not the one the Wine suite tests"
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
