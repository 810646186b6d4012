#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the normal build, then the
# address + undefined sanitizer build of the unit and GL tests.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$top/build"
(cd "$top/build" && ctest --output-on-failure -j2)
"$top/scripts/build.sh" "$top/build-asan" -DKESTROVA_SANITIZE=ON
(cd "$top/build-asan" &&
    LSAN_OPTIONS="suppressions=$top/tests/lsan.supp" ctest --output-on-failure -j2 -L sanitize)
