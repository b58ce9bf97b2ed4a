#!/usr/bin/env bash
# The manual page as the build renders it: man finds nothing to warn of (the check lintian
# makes), whatis reads its NAME line, and it names every option that refhost's help lists.
#   ManualPageTest.sh REFHOST PAGE.gz
set -uo pipefail
refhost=$1
page=$2

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "man warns of the page:"$'\n'"$warnings"

whatis=$(lexgrog "$page" 2>&1)
[[ $whatis == *'"refhost - '* ]] || fail "whatis cannot read the NAME line: $whatis"

source=$(zcat "$page")
for topic in import export query verify gui testbench; do
    help=$("$refhost" help "$topic") || fail "refhost help $topic failed"
    for option in $(grep -o -E -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
        # The page writes a minus as \-.
        written=${option//-/\\-}
        grep -q -F -- "$written" <<<"$source" ||
            fail "the page does not name $option, which 'refhost help $topic' lists"
    done
done

if ((failures)); then
    echo "$failures failures"
    exit 1
fi
echo "the manual page renders cleanly and names every option of the help"
