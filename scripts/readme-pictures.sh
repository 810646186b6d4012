#!/usr/bin/env bash
# Renders the README's two pictures with kestrova-render from a fixed seed, on driven time: the
# scene 20 seconds into a flight (suns with flares, nebulae, the feed label) and the connection
# log 10 seconds after a start. Writes docs/kestrova-scene.png and docs/kestrova-connection.png.
# Usage: readme-pictures.sh [build-dir]   (builds kestrova-render there; default build/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
KESTROVA_TARGETS=kestrova-render "$top/scripts/build.sh" "$build" >/dev/null
work=$(mktemp -d /tmp/kestrova-pictures-XXXXXX)
trap 'rm -rf "$work"' EXIT

# picture <name> <seconds> <extra switches...>: the last frame of that many seconds.
picture() {
    local name=$1 seconds=$2
    shift 2
    local frames=$((seconds * 25))
    "$build/bin/kestrova-render" --size 960x540 --frame-seconds 0.04 --seed 1 --frames "$frames" \
        --every "$frames" --out "$work/$name" "$@" >/dev/null 2>&1
    mkdir -p "$top/docs"
    cp "$work/$name/$(printf 'frame_%05d.png' "$frames")" "$top/docs/kestrova-$name.png"
    echo "$top/docs/kestrova-$name.png"
}
picture scene 20 --skip-connection
picture connection 10
