#!/usr/bin/env bash
# Runs the package's autopkgtest (debian/tests) with Debian's autopkgtest on this machine (its null
# runner): it installs the package built by package_test.sh, runs the smoke tests against the
# installed programs, and the package is purged afterwards. The machine's packages are the same
# before and after (the tests' dependencies are among the project's packages); a machine that
# already has kestrova installed is left alone (the test is skipped). Needs root.
# Usage: package_autopkgtest.sh <build-dir>
set -euo pipefail
build=$(cd "$1" && pwd)
out=$build/package
package=$(ls "$out"/kestrova_*_amd64.deb)
[ "$(id -u)" -eq 0 ] || { echo "autopkgtest installs the package: run as root"; exit 77; }
if dpkg-query -W -f='${Status}' kestrova 2>/dev/null | grep -q installed; then
    echo "kestrova is installed on this machine: the autopkgtest would replace it"
    exit 77
fi
work=$build/package-autopkgtest
rm -rf "$work"
mkdir -p "$work"
dpkg-query -W -f='${Package} ${Version} ${Status}\n' | sort >"$work/before"
purge() { dpkg --purge kestrova >"$work/purge.log" 2>&1 || cat "$work/purge.log"; }
trap purge EXIT
status=0
autopkgtest --output-dir "$work/output" "$package" "$out/source/kestrova" -- null \
    >"$work/autopkgtest.log" 2>&1 || status=$?
purge
trap - EXIT
sed -n '/^render-frames\|^saver-until-sigterm\|^xscreensaver-list/p' "$work/output/summary" 2>/dev/null || true
fail=0
[ $status = 0 ] || { tail -n 60 "$work/autopkgtest.log"; echo "autopkgtest: status $status"; fail=1; }
dpkg-query -W -f='${Package} ${Version} ${Status}\n' | sort >"$work/after"
diff -u "$work/before" "$work/after" || { echo "the machine's packages changed"; fail=1; }
exit $fail
