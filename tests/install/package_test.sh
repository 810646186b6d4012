#!/usr/bin/env bash
# Builds the Debian package as a Debian maintainer does, with `dpkg-buildpackage -b` from a clean
# copy of the source tree in <build-dir>/package/source, and checks it: its files against the list
# below, its control fields, the hardening of its programs, lintian, and that apt resolves its
# dependencies on a machine where nothing is installed yet. The package ends up in
# <build-dir>/package. The package's own build runs none of the project's tests (debian/rules
# leaves dh_auto_test empty).
# Usage: package_test.sh <build-dir>
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
out=$build/package
rm -rf "$out"
source=$out/source/kestrova
mkdir -p "$source"
# dpkg-buildpackage writes next to the source folder, so the copy keeps it inside the build tree.
# The files git tracks, as they are in the work tree (changes not yet committed included).
if git -C "$top" rev-parse --git-dir >/dev/null 2>&1; then
    git -C "$top" ls-files -z |
        tar -C "$top" --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -C "$source" -xf -
else
    tar -C "$top" --exclude='./build*' --exclude=./out -cf - . | tar -C "$source" -xf -
fi
launchers=()
if command -v ccache >/dev/null; then
    # The same folder on every run: ccache finds the objects of the last one.
    launchers=(CCACHE_BASEDIR="$source" CCACHE_NOHASHDIR=true CMAKE_C_COMPILER_LAUNCHER=ccache
        CMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
(cd "$source" &&
    env "${launchers[@]}" KESTROVA_WLR_PROTOCOLS="$build/wayland-protocols" \
        DEB_BUILD_OPTIONS="parallel=2" dpkg-buildpackage -b -us -uc) \
    >"$out/build.log" 2>&1 || { tail -n 60 "$out/build.log"; echo "dpkg-buildpackage failed"; exit 1; }
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -SVersion)
package=$out/kestrova_${version}_amd64.deb
mv "$out/source/$(basename "$package")" "$package" ||
    { ls "$out/source"; echo "no $(basename "$package")"; exit 1; }
# The compiler and the linker build it without a warning (CMake's note that debhelper's general
# settings go unused is none).
if grep -E ':[0-9]+:[0-9]+: warning:|/ld: warning:' "$out/build.log"; then
    echo "the package's build warns"
    exit 1
fi

work=$out/check
mkdir "$work"
trap 'rm -rf "$work"' EXIT
# lintian and apt take a while each: both run meanwhile.
lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$package" \
    >"$work/lintian.log" 2>&1 &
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
dpkg-deb -c "$package" | awk '{ print $1, $6, $7, $8 }' | sed 's/ *$//' >"$work/contents"
cat >"$work/expected" <<'EOF'
drwxr-xr-x ./
drwxr-xr-x ./usr/
drwxr-xr-x ./usr/bin/
lrwxrwxrwx ./usr/bin/kestrova -> ../libexec/xscreensaver/kestrova
drwxr-xr-x ./usr/libexec/
drwxr-xr-x ./usr/libexec/xscreensaver/
-rwxr-xr-x ./usr/libexec/xscreensaver/kestrova
-rwxr-xr-x ./usr/libexec/xscreensaver/kestrova-settings
-rwxr-xr-x ./usr/libexec/xscreensaver/kestrova-wayland
-rwxr-xr-x ./usr/libexec/xscreensaver/kestrova-idle
-rwxr-xr-x ./usr/libexec/xscreensaver/saverconfig
-rwxr-xr-x ./usr/libexec/xscreensaver/weblaunch
drwxr-xr-x ./usr/share/
drwxr-xr-x ./usr/share/applications/
-rw-r--r-- ./usr/share/applications/kestrova-settings.desktop
drwxr-xr-x ./usr/share/applications/screensavers/
-rw-r--r-- ./usr/share/applications/screensavers/kestrova.desktop
drwxr-xr-x ./usr/share/doc/
drwxr-xr-x ./usr/share/doc/kestrova/
-rw-r--r-- ./usr/share/doc/kestrova/changelog.Debian.gz
-rw-r--r-- ./usr/share/doc/kestrova/copyright
drwxr-xr-x ./usr/share/kestrova/
-rw-r--r-- ./usr/share/kestrova/help.htm
drwxr-xr-x ./usr/share/man/
drwxr-xr-x ./usr/share/man/man6/
-rw-r--r-- ./usr/share/man/man6/kestrova.6.gz
drwxr-xr-x ./usr/share/xscreensaver/
drwxr-xr-x ./usr/share/xscreensaver/config/
-rw-r--r-- ./usr/share/xscreensaver/config/kestrova.xml
EOF
sort "$work/contents" >"$work/contents.sorted"
sort "$work/expected" >"$work/expected.sorted"
diff -u "$work/expected.sorted" "$work/contents.sorted" || { echo "unexpected package contents"; fail=1; }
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
"$top/tests/install/hardening_check.sh" "$work/root/usr/libexec/xscreensaver/"* || fail=1
XDG_CONFIG_HOME=$work/config "$work/root/usr/bin/kestrova" --help | grep -q -- --xscreensaver-add ||
    { echo "kestrova on PATH does not run"; fail=1; }

wait $lintian_job || { echo "lintian:"; cat "$work/lintian.log"; fail=1; }
wait $apt_job || { echo "apt:"; cat "$work/apt.log"; fail=1; }
grep -q '^Inst kestrova ' "$work/apt.log" || { cat "$work/apt.log"; fail=1; }
grep -q '^Inst xscreensaver ' "$work/apt.log" || { echo "xscreensaver is not recommended"; fail=1; }
[ $fail = 0 ] || exit 1
echo "package as expected: $package ($(stat -c %s "$package") bytes)"
