#!/usr/bin/env bash
# The version resource of a Windows DLL as Windows reads it: VersionInfoProbe, run under Wine,
# prints the resource, and what it prints must be the expected text line for line. The test
# command runs it on the built DLL and on the DLL of the Windows package.
# Usage: version-resource-test.sh PROBE.exe DLL EXPECTED-FILE (WINEPREFIX set).
set -euo pipefail
probe=$1 dll=$2 expected=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wine sees the machine's root as drive Z:. Under the emulator one of Wine's own threads now
# and then crashes a program that then prints nothing: such a run is tried again, up to three
# times in all.
target="Z:$(realpath "$dll" | tr / '\\')"
for _ in 1 2 3; do
    timeout -k 5 60 wine "$probe" "$target" 2>/dev/null | tr -d '\r' >"$work/out" || true
    [[ -s $work/out ]] && break
done
cat "$work/out"
if ! diff -u "$expected" "$work/out"; then
    echo "FAILED: the version resource of $dll is not the expected one (diff above)"
    exit 1
fi
