#!/usr/bin/env bash
# Installs what is missing, builds, and runs the saver: full screen on the display when there is
# one, otherwise offscreen, writing frames as PNG files and printing their paths.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$top/build"
if [ -n "${DISPLAY:-}" ] && [ -x "$top/build/bin/kestrova" ]; then
    exec "$top/build/bin/kestrova" /s
fi
echo "No display: rendering 30 seconds of the saver offscreen to $top/out/frames" >&2
exec "$top/build/bin/kestrova-render" --size 1280x720 --seconds 30 --frame-seconds 0.04 \
    --every 25 --seed 1 --out "$top/out/frames"
