#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands where: the files of the Debian
# package (package_files.txt, whose prefix is /usr) but those debhelper adds (the documentation
# folder, the link on PATH) and with the man pages not yet compressed, nothing missing, nothing
# extra, the programs executable.
# Usage: install_test.sh <build-dir>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
prefix=$(mktemp -d /tmp/kestrova-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; exit 1; }
rm -f "$prefix.log"

sed -n 's|^-[^ ]* \./usr/|./|p' "$here/package_files.txt" | grep -v '^\./share/doc/' |
    sed 's|^\(\./share/man/.*\)\.gz$|\1|' | sort >"$prefix.expected"
(cd "$prefix" && find . -type f -o -type l | sort) >"$prefix.installed"
fail=0
diff -u "$prefix.expected" "$prefix.installed" || { echo "unexpected install"; fail=1; }
rm -f "$prefix.expected" "$prefix.installed"
while read -r program; do
    [ -x "$prefix/$program" ] || { echo "not executable: $program"; fail=1; }
done < <(sed -n 's|^-rwx[^ ]* \./usr/||p' "$here/package_files.txt")
[ $fail = 0 ] || exit 1
hacks=libexec/xscreensaver

# The desktop entry starts the installed sheet; the XScreenSaver file's boxes use the switches
# kestrova knows; the installed program runs.
grep -qx "Exec=$prefix/$hacks/kestrova /c" "$prefix/share/applications/kestrova-settings.desktop" ||
    { echo "desktop entry does not name the installed program"; exit 1; }
grep -qx "Exec=$prefix/$hacks/kestrova --root" "$prefix/share/applications/screensavers/kestrova.desktop" ||
    { echo "the screen saver entry does not name the installed program"; exit 1; }
usage=$("$prefix/$hacks/kestrova" --help)
# A switch with a value ("--text-scale 2") is looked up by its name.
while read -r switch _; do
    grep -q -- "$switch" <<<"$usage" || { echo "kestrova does not know $switch"; exit 1; }
done < <(grep -o 'arg-[a-z]*="[^"]*"' "$prefix/share/xscreensaver/config/kestrova.xml" |
    sed 's/.*="\(.*\)"/\1/')
grep -q '<command arg="--root"/>' "$prefix/share/xscreensaver/config/kestrova.xml"
echo "installed as expected"
