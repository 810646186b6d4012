#!/usr/bin/env bash
# Configures and builds one build tree. Usage: build.sh [build-dir] [extra cmake args...]
# KESTROVA_TARGETS (space-separated) builds only those targets.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$top/build}
shift || true
launcher=()
if command -v ccache >/dev/null; then
    # Paths relative to the tree let clones and worktrees share one compiler cache.
    export CCACHE_BASEDIR=$top CCACHE_NOHASHDIR=true
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
targets=()
for target in ${KESTROVA_TARGETS:-}; do
    targets+=(--target "$target")
done
cmake --build "$dir" -j2 "${targets[@]}"
