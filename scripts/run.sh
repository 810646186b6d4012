#!/usr/bin/env bash
# Installs what is missing, builds, and runs the saver: full screen on the display (X11 or Wayland)
# when there is one, otherwise offscreen, writing frames as PNG files and printing their paths.
# KESTROVA_FRAMES (output folder) and KESTROVA_SECONDS (saver time) change the offscreen run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$top/build"
# On a Wayland session kestrova /s runs the Wayland host (or X11 through Xwayland).
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$top/build/bin/kestrova" ]; then
    exec "$top/build/bin/kestrova" /s
fi
frames=${KESTROVA_FRAMES:-$top/out/frames}
seconds=${KESTROVA_SECONDS:-30}
echo "No display: rendering $seconds seconds of the saver offscreen to $frames" >&2
exec "$top/build/bin/kestrova-render" --size 1280x720 --seconds "$seconds" --frame-seconds 0.04 \
    --every 25 --seed 1 --out "$frames"
