#!/usr/bin/env bash
# Fetches the wlroots protocol files Debian ships in no binary package (the layer shell for the
# Wayland host, the virtual pointer for its tests) from Debian's wlroots source package, once:
# they land in <dir> and later runs reuse them. Usage: wayland-protocols.sh <dir>
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mkdir -p "$1" && cd "$1" && pwd)
files=(wlr-layer-shell-unstable-v1.xml wlr-virtual-pointer-unstable-v1.xml)
missing=0
for f in "${files[@]}"; do
    [ -f "$dir/$f" ] || missing=1
done
[ "$missing" -eq 0 ] && exit 0

"$top/scripts/deb-src.sh"
work=$dir/wlroots-source
rm -rf "$work"
mkdir -p "$work"
# Only the upstream tarball is needed: the protocol folder is upstream's, untouched by Debian.
(cd "$work" && apt-get source --download-only -qq wlroots >source.log 2>&1) ||
    { cat "$work/source.log" >&2; exit 1; }
tarball=$(find "$work" -maxdepth 1 -name 'wlroots_*.orig.tar.*' | head -1)
for f in "${files[@]}"; do
    tar -xOf "$tarball" --wildcards "*/protocol/$f" >"$dir/$f.part"
    mv "$dir/$f.part" "$dir/$f"
done
rm -rf "$work"
