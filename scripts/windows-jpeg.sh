#!/usr/bin/env bash
# Cross-builds libjpeg for the Windows programs from Debian's libjpeg-turbo source package, once:
# the static library and headers land in <build-dir>/jpeg and later runs reuse them.
# Usage: windows-jpeg.sh <build-dir>
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$dir/jpeg
[ -f "$prefix/lib/libjpeg.a" ] && exit 0

"$top/scripts/deb-src.sh"

work=$dir/jpeg-source
rm -rf "$work"
mkdir -p "$work"
(cd "$work" && apt-get source -qq libjpeg-turbo >source.log 2>&1) ||
    { cat "$work/source.log"; exit 1; }
src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -1)
cmake -S "$src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF \
    -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON >"$work/configure.log"
cmake --build "$work/build" -j2 >"$work/build.log"
cmake --install "$work/build" >"$work/install.log"
rm -rf "$work"
