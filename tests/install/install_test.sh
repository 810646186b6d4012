#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands where.
# Usage: install_test.sh <build-dir>
set -euo pipefail
build=$1
prefix=$(mktemp -d /tmp/kestrova-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; exit 1; }
rm -f "$prefix.log"

fail=0
expect() { [ -e "$prefix/$1" ] || { echo "missing: $1"; fail=1; }; }
hacks=libexec/xscreensaver
for program in kestrova kestrova-settings kestrova-wayland kestrova-idle weblaunch saverconfig; do
    expect "$hacks/$program"
    [ -x "$prefix/$hacks/$program" ] || { echo "not executable: $program"; fail=1; }
done
expect share/xscreensaver/config/kestrova.xml
expect share/kestrova/help.htm
expect share/man/man6/kestrova.6
expect share/applications/kestrova-settings.desktop
expect share/applications/screensavers/kestrova.desktop
[ $fail = 0 ] || exit 1

# Nothing else is installed.
extra=$(cd "$prefix" && find . -type f | sort | grep -v -x -e ./$hacks/kestrova -e ./$hacks/kestrova-settings \
    -e ./$hacks/kestrova-wayland -e ./$hacks/kestrova-idle -e ./$hacks/weblaunch \
    -e ./$hacks/saverconfig -e ./share/xscreensaver/config/kestrova.xml \
    -e ./share/kestrova/help.htm -e ./share/man/man6/kestrova.6 \
    -e ./share/applications/kestrova-settings.desktop -e ./share/applications/screensavers/kestrova.desktop || true)
[ -z "$extra" ] || { echo "unexpected: $extra"; exit 1; }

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
