#!/usr/bin/env bash
# Builds the Debian package kestrova_<version>_amd64.deb from a build tree's install: the programs
# in XScreenSaver's hack folder, its settings page, the man page, the desktop entry, the help page,
# copyright and changelog, and /usr/bin/kestrova. The dependencies are worked out from the
# programs by dpkg-shlibdeps; the version is the changelog's. Prints the package's path.
# Usage: package-deb.sh <build-dir> [<output-dir>]   (the output folder defaults to the build's)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
out=$(mkdir -p "${2:-$build}" && cd "${2:-$build}" && pwd)
debian=$top/packaging/debian
umask 022

work=$(mktemp -d /tmp/kestrova-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
root=$work/kestrova
DESTDIR=$root cmake --install "$build" --prefix /usr --strip >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; exit 1; }

# As dh_strip does: sections a program does not need at run time go too.
for program in "$root"/usr/libexec/xscreensaver/*; do
    strip --remove-section=.comment --remove-section=.note "$program"
done
doc=$root/usr/share/doc/kestrova
mkdir -p "$doc"
install -m 644 "$debian/copyright" "$doc/copyright"
gzip -9n <"$debian/changelog" >"$doc/changelog.Debian.gz"
gzip -9n "$root/usr/share/man/man6/kestrova.6"
mkdir -p "$root/usr/bin"
ln -s ../libexec/xscreensaver/kestrova "$root/usr/bin/kestrova"

# dpkg-shlibdeps and dpkg-gencontrol read debian/control from the folder they run in.
mkdir -p "$work/debian" "$root/DEBIAN"
cp "$debian/control" "$debian/changelog" "$work/debian/"
(
    cd "$work"
    dpkg-shlibdeps -Tdebian/substvars kestrova/usr/libexec/xscreensaver/*
    dpkg-gencontrol -pkestrova -Pkestrova -Tdebian/substvars -fdebian/files
)
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

version=$(dpkg-parsechangelog -l "$debian/changelog" -SVersion)
architecture=$(dpkg --print-architecture)
package=$out/kestrova_${version}_${architecture}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$package" >/dev/null
echo "$package"
