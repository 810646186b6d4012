#!/usr/bin/env bash
# Cross-builds the Windows programs (Kestrova.scr, weblaunch.exe, saverconfig.exe) and the setup
# program KestrovaSetup.exe into <windows-build>/bin and the tests' helpers (window-probe.exe,
# link-cursor-stand-in.exe) into <windows-build>/test-programs, then runs the Wine tests of the
# native build tree against them. Usage: windows-test.sh [native-build] [windows-build]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
native=$(cd "${1:-$top/build}" && pwd)
dir=$(mkdir -p "${2:-$top/build-windows}" && cd "${2:-$top/build-windows}" && pwd)
"$top/scripts/windows-jpeg.sh" "$dir"
launcher=()
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR=$top CCACHE_NOHASHDIR=true
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$top" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build "$dir" -j2
cmake --build "$native" -j2 --target wine_e2e_tests --target wine_setup_tests
(cd "$native" && KESTROVA_WINDOWS_BIN="$dir/bin" ctest --output-on-failure -L wine)
