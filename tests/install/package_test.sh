#!/usr/bin/env bash
# Builds the Debian package as Debian builds it and checks it. The files git tracks, as they are in
# the work tree (changes not yet committed included), make the source package (dpkg-source -b,
# <build-dir>/package/source); package_build.sh builds the binary packages from its .dsc in the
# empty folder <build-dir>/package/build, offline, without sudo, as nobody. Then: the package's
# files against package_files.txt, its control fields, the hardening of its programs, lintian on
# the source and the binary packages, and that apt resolves its dependencies on a machine where
# nothing is installed yet. The package ends up in <build-dir>/package, lintian's report in
# <build-dir>/package/lintian.log. The package's own build runs none of the project's tests
# (debian/rules leaves dh_auto_test empty; the installed package is tested by debian/tests).
# Usage: package_test.sh <build-dir>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
out=$build/package
rm -rf "$out"
source=$out/source/kestrova
mkdir -p "$source"
if git -C "$top" rev-parse --git-dir >/dev/null 2>&1; then
    git -C "$top" ls-files -z |
        tar -C "$top" --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -C "$source" -xf -
else
    tar -C "$top" --exclude='./build*' --exclude=./out -cf - . | tar -C "$source" -xf -
fi
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -SVersion)
(cd "$out/source" && dpkg-source -b kestrova) >"$out/source.log" 2>&1 ||
    { cat "$out/source.log"; echo "dpkg-source -b failed"; exit 1; }
dsc=$out/source/kestrova_${version}.dsc
"$here/package_build.sh" "$dsc" "$out/build" "$build/package-ccache"
package=$out/kestrova_${version}_amd64.deb
cp "$out/build/$(basename "$package")" "$package"
# The compiler and the linker build it without a warning (CMake's note that debhelper's general
# settings go unused is none).
if grep -E ':[0-9]+:[0-9]+: warning:|/ld: warning:' "$out/build/build.log"; then
    echo "the package's build warns"
    exit 1
fi

work=$out/check
mkdir "$work"
trap 'rm -rf "$work"' EXIT
# lintian and apt take a while each: both run meanwhile. lintian checks the source package and the
# binary packages (the debug symbols' too); it fails on any error or warning, and shows the notes
# (info) as well. Suppressed, each for its reason:
#   initial-upload-closes-no-bugs: the package is not uploaded to Debian, so there is no
#     "intent to package" bug for its first changelog entry to close.
# As nobody when run as root (lintian warns against root).
lint=(lintian)
if [ "$(id -u)" -eq 0 ]; then
    mkdir "$work/lintian-home"
    chown nobody:nogroup "$work/lintian-home"
    lint=(setpriv --reuid=nobody --regid=nogroup --clear-groups -- env HOME="$work/lintian-home" lintian)
fi
"${lint[@]}" --fail-on error,warning --display-info --suppress-tags initial-upload-closes-no-bugs \
    "$dsc" "$out/build/"*.deb >"$out/lintian.log" 2>&1 &
lintian_job=$!
# apt needs the archive's package lists; a machine that has its packages may have dropped them.
if ! apt-cache show libc6 >/dev/null 2>&1; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
fi
# An empty status file: apt sees a machine with nothing installed and must find every dependency
# (and the recommended xscreensaver) in Debian 12's archive.
: >"$work/status"
apt-get -o Dir::State::status="$work/status" install --simulate "$package" >"$work/apt.log" 2>&1 &
apt_job=$!

fail=0
# Every file, folder and link, with its permissions: nothing missing, nothing extra.
dpkg-deb -c "$package" | awk '{ print $1, $6, $7, $8 }' | sed 's/ *$//' | sort >"$work/contents"
grep -v '^#' "$here/package_files.txt" | sort >"$work/expected"
diff -u "$work/expected" "$work/contents" || { echo "unexpected package contents"; fail=1; }
dpkg-deb -c "$package" | awk '$3 == 0 && $1 ~ /^-/ { print "empty file:", $6; bad=1 } END { exit bad }' ||
    fail=1

# Control fields: the libraries the programs link, worked out by dpkg-shlibdeps, and XScreenSaver
# recommended.
field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Version)" = "$version" ] || { echo "version $(field Version)"; fail=1; }
[ "$(field Architecture)" = amd64 ] || { echo "architecture $(field Architecture)"; fail=1; }
[ "$(field Recommends)" = xscreensaver ] || { echo "recommends $(field Recommends)"; fail=1; }
for library in libc6 libglx0 libgtk-3-0 libjpeg62-turbo libx11-6 libxrandr2 libwayland-client0 \
    libwayland-egl1 libxkbcommon0 libegl1; do
    field Depends | tr ',' '\n' | grep -q "^ *$library\b" ||
        { echo "Depends lacks $library: $(field Depends)"; fail=1; }
done

# The installed files name the installed places.
dpkg-deb -x "$package" "$work/root"
grep -qx 'Exec=/usr/libexec/xscreensaver/kestrova /c' \
    "$work/root/usr/share/applications/kestrova-settings.desktop" ||
    { echo "the desktop entry does not start the installed sheet"; fail=1; }
zcat "$work/root/usr/share/man/man6/kestrova.6.gz" | sed -n 1p | grep -q "\"Kestrova ${version%-*}\"" ||
    { echo "the man page is not of version ${version%-*}"; fail=1; }
zcat "$work/root/usr/share/man/man6/kestrova.6.gz" | grep -q 'xscreensaver\\-add' ||
    { echo "the man page does not tell of --xscreensaver-add"; fail=1; }
# Every program the list names.
mapfile -t programs < <(sed -n 's|^-rwx[^ ]* \./|'"$work/root"'/|p' "$here/package_files.txt")
"$here/hardening_check.sh" "${programs[@]}" || fail=1
XDG_CONFIG_HOME=$work/config "$work/root/usr/bin/kestrova" --help | grep -q -- --xscreensaver-add ||
    { echo "kestrova on PATH does not run"; fail=1; }

wait $lintian_job || { echo "lintian:"; cat "$out/lintian.log"; fail=1; }
wait $apt_job || { echo "apt:"; cat "$work/apt.log"; fail=1; }
grep -q '^Inst kestrova ' "$work/apt.log" || { cat "$work/apt.log"; fail=1; }
grep -q '^Inst xscreensaver ' "$work/apt.log" || { echo "xscreensaver is not recommended"; fail=1; }
[ $fail = 0 ] || exit 1
echo "package as expected: $package ($(stat -c %s "$package") bytes)"
