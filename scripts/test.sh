#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the normal build, the run
# command's offscreen path into a folder that does not exist yet, the Windows programs under Wine,
# then the address + undefined sanitizer build of the unit and GL tests, and the thread sanitizer
# build of the tests that run the cloud worker.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$top/build"
(cd "$top/build" && ctest --output-on-failure -j2 -LE wine)

run_check=$top/build/run-check
rm -rf "$run_check"
env -u DISPLAY KESTROVA_FRAMES="$run_check/out/frames" KESTROVA_SECONDS=2 \
    "$top/scripts/run.sh" >"$run_check.log"
grep -q 'frame_00050.png$' "$run_check.log" || { echo "run command wrote no frames"; exit 1; }

# The Windows programs, cross-built with mingw-w64 and run under Wine.
"$top/scripts/windows-test.sh" "$top/build" "$top/build-windows"

"$top/scripts/build.sh" "$top/build-asan" -DKESTROVA_SANITIZE=ON
(cd "$top/build-asan" &&
    LSAN_OPTIONS="suppressions=$top/tests/lsan.supp" ctest --output-on-failure -j2 -L sanitize)

# Only the programs where two threads meet: the cloud worker, its hand-over and the spawner.
KESTROVA_TARGETS="cloud_tests nebula_gl_tests nebula_pipeline_gl_tests" \
    "$top/scripts/build.sh" "$top/build-tsan" -DKESTROVA_TSAN=ON
# The software GL driver draws on the calling thread (LP_NUM_THREADS=0): its own threads are not
# built with the sanitizer and would be reported instead of ours.
(cd "$top/build-tsan" &&
    LP_NUM_THREADS=0 TSAN_OPTIONS="halt_on_error=1" ctest --output-on-failure -j2 -L tsan)
