#!/usr/bin/env bash
# The Wayland host's outputs, in one run: two outputs spanned (640 x 360 each, side by side)
# beside the X11 host on one window of the same total pixels (Xvfb 1280 x 360) and the Wayland
# host on one output of that size; then one output of 1280 x 720 pixels at scale 2 beside the
# same output at scale 1. Frames per second counted at the buffer swap by a preloaded counter
# (with two outputs every frame is two swaps: the figures are per frame drawn), CPU share and
# CPU per frame from /proc (the program's own, not sway's compositing), in turns REPEATS times.
# sway refuses root: run by root, sway and the programs on it run as "nobody".
# Prints one JSON object. Usage: bench-wayland.sh BUILD_DIR [SECONDS] [REPEATS]
set -euo pipefail
dir=$1
seconds=${2:-5}
repeats=${3:-3}
counter=$(find "$dir" -name libswap_counter.so | head -n1)
work=$(mktemp -d)
chmod 711 "$work"
mkdir -p "$work/u"
pids=()
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
ticks=$(getconf CLK_TCK)

# start_sway NAME CONFIG-LINES: a headless sway with one output, then the lines; the variable
# env_NAME holds its clients' environment.
start_sway() {
    local name=$1 run=$work/u/run-$1
    mkdir -p "$run" && chmod 700 "$run"
    [ ${#as_user[@]} -eq 0 ] || chown -R nobody:nogroup "$work/u"
    printf 'seat seat0 fallback true\nxwayland disable\n%b' "$2" >"$work/sway-$name.config"
    env -u WAYLAND_DISPLAY -u DISPLAY -u SWAYSOCK WLR_BACKENDS=headless WLR_RENDERER=pixman \
        WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 XDG_RUNTIME_DIR="$run" HOME="$work/u" \
        "${as_user[@]}" sway -c "$work/sway-$name.config" >"$work/sway-$name.log" 2>&1 &
    pids+=($!)
    wait_for_sway "$run"
    printf -v "env_$name" '%s' "XDG_RUNTIME_DIR=$run SWAYSOCK=$sway_ipc WAYLAND_DISPLAY=$sway_display"
}

swaymsg_to() { # NAME args...: a message to that sway
    local name=$1 vars
    shift
    vars="env_$name"
    # shellcheck disable=SC2086
    env ${!vars} "${as_user[@]}" swaymsg "$@" >/dev/null
}

start_xvfb() { # WxH; env_xvfb names it
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    env_xvfb="DISPLAY=:$(cat "$work/display")"
}

# shellcheck source=scripts/bench-common.sh
. "$(dirname "$0")/bench-common.sh"

# measure NAME SWAPS-PER-FRAME ENVIRONMENT command...: one JSON object for one run.
measure() {
    local name=$1 per_frame=$2 environment=$3
    shift 3
    local file="$work/u/swaps" config="$work/u/config"
    rm -f "$file"
    # shellcheck disable=SC2086
    env -u WAYLAND_DISPLAY -u DISPLAY $environment XDG_CONFIG_HOME=$config LD_PRELOAD=$counter \
        SWAP_COUNTER_FILE=$file "${as_user[@]}" "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep 4
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid" 2>/dev/null || true
        printf '{"program":"%s","ended_before_measured":true}' "$name"
        return
    fi
    local s1 c1 t1 s2 c2 t2
    s1=$(swaps "$file"); c1=$(cpu_ticks $pid); t1=$(date +%s%N)
    sleep "$seconds"
    s2=$(swaps "$file"); c2=$(cpu_ticks $pid); t2=$(date +%s%N)
    kill "$pid"; wait "$pid" 2>/dev/null || true
    awk -v n="$name" -v s="$(((s2 - s1) / per_frame))" -v c="$((c2 - c1))" -v t="$((t2 - t1))" \
        -v k="$ticks" 'BEGIN {
            wall = t / 1e9; cpu = c / k;
            printf "{\"program\":\"%s\",\"frames_per_second\":%.1f,\"cpu_share\":%.3f,", n, s / wall, cpu / wall;
            printf "\"cpu_ms_per_frame\":%.3f}", (s > 0 ? cpu * 1000 / s : 0) }'
}

settings "$work/u/config" '"IPResFailures"=dword:000003b3\n'
start_sway spanned 'output HEADLESS-1 mode 640x360 position 0 0\n'
swaymsg_to spanned create_output
swaymsg_to spanned output HEADLESS-2 mode 640x360 position 640 0
start_sway wide 'output HEADLESS-1 mode 1280x360 position 0 0\n'
start_sway scale1 'output HEADLESS-1 mode 1280x720 position 0 0 scale 1\n'
start_sway scale2 'output HEADLESS-1 mode 1280x720 position 0 0 scale 2\n'
start_xvfb 1280x360

printf '{"seconds_measured":%s,"repeats":%s,"spanned_1280x360":[' "$seconds" "$repeats"
first=1
for _ in $(seq "$repeats"); do
    for run in spanned wide x11; do
        [ $first = 1 ] || printf ','
        first=0
        case $run in
        spanned) measure wayland_two_outputs 2 "$env_spanned" "$dir/bin/kestrova-wayland" /s ;;
        wide) measure wayland_one_output 1 "$env_wide" "$dir/bin/kestrova-wayland" /s ;;
        x11) measure x11_one_window 1 "$env_xvfb" "$dir/bin/kestrova" --x11 /s ;;
        esac
    done
done
printf '],"scaled_1280x720_pixels":['
first=1
for _ in $(seq "$repeats"); do
    for scale in 1 2; do
        [ $first = 1 ] || printf ','
        first=0
        vars="env_scale$scale"
        measure "wayland_scale_$scale" 1 "${!vars}" "$dir/bin/kestrova-wayland" /s
    done
done
printf ']}\n'
