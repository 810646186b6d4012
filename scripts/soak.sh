#!/usr/bin/env bash
# The long flight: a simulated week in seven daily jumps, each followed by two minutes of saver
# frames, on the offscreen renderer. The test command runs a short version of the same test.
# Usage: soak.sh [jumps] [seconds after each jump]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
KESTROVA_TARGETS=render_path_gl_tests "$top/scripts/build.sh" "$top/build"
export XDG_CONFIG_HOME=$top/build/test-config
KESTROVA_SOAK_HOPS=${1:-7} KESTROVA_SOAK_SECONDS=${2:-120} \
    "$top/build/bin/render_path_gl_tests" --gtest_filter='LongFlightGl.*'
