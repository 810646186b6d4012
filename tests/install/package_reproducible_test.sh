#!/usr/bin/env bash
# Builds the packages a second time from the same source package, later and in another folder (of
# another depth and name), and compares the two builds' .deb files byte for byte. Where they
# differ, diffoscope's report says why (<build-dir>/package-again/diffoscope.txt). Prints the
# packages' sha256 checksums. Needs the first build of package_test.sh in <build-dir>/package.
# Usage: package_reproducible_test.sh <build-dir>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
first=$build/package/build
again=$build/package-again
rm -rf "$again"
dsc=$(ls "$build"/package/source/kestrova_*.dsc)
second=$again/a/folder/elsewhere
# A compiler cache of its own: no object of the first build comes into the second.
"$here/package_build.sh" "$dsc" "$second" "$build/package-again-ccache"

fail=0
for package in "$first"/*.deb; do
    name=$(basename "$package")
    [ -f "$second/$name" ] || { echo "the second build made no $name"; fail=1; continue; }
    if ! cmp -s "$package" "$second/$name"; then
        echo "$name differs between the two builds:"
        diffoscope --text "$again/diffoscope-$name.txt" "$package" "$second/$name" >/dev/null || true
        head -n 80 "$again/diffoscope-$name.txt"
        fail=1
    fi
done
firsts=("$first"/*.deb)
seconds=("$second"/*.deb)
[ ${#firsts[@]} = ${#seconds[@]} ] ||
    { echo "the builds made different packages"; fail=1; }
(cd "$first" && sha256sum ./*.deb) | sed "s|\./|$first/|"
(cd "$second" && sha256sum ./*.deb) | sed "s|\./|$second/|"
[ $fail = 0 ] || exit 1
echo "both builds gave the same bytes"
