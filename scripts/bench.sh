#!/usr/bin/env bash
# Builds the benchmarks in release mode and prints the saver's costs beside their floors:
# frame time at three screen sizes (full frame, fill floor, empty frame), start-up, the cloud
# generator and peak memory; then kestrova under Xvfb beside a bare GLX program and pulsar
# (scripts/bench-x11.sh), and the Wayland host's outputs: spanned and scaled
# (scripts/bench-wayland.sh). The JSON object goes to standard output and to out/bench.json; the
# table to standard error. Usage: scripts/bench.sh [build-dir]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$top/build-release}
"$top/scripts/install-deps.sh" >/dev/null
KESTROVA_TARGETS="perf_bench glx_floor kestrova kestrova-wayland swap_counter" "$top/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
mkdir -p "$top/out"
headless=$("$dir/bin/perf_bench")
x11=$("$top/scripts/bench-x11.sh" "$dir")
wayland=$("$top/scripts/bench-wayland.sh" "$dir")
printf '{"headless":%s,"x11":%s,"wayland_outputs":%s}\n' "$headless" "$x11" "$wayland" |
    tee "$top/out/bench.json"
