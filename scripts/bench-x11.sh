#!/usr/bin/env bash
# kestrova under Xvfb beside a bare GLX program (clear and swap only) and XScreenSaver's pulsar,
# then on a headless sway the Wayland host beside the X11 host through sway's Xwayland, in one
# run: frames per second counted at the buffer swap (a preloaded counter), CPU share and CPU per
# frame from /proc, peak resident memory. Every program runs REPEATS times, in turns, so that a
# load that comes and goes on the machine touches them alike; prefer the CPU figures on a busy
# machine. sway refuses root: run by root, sway and the programs on it run as "nobody". The CPU
# figures are the program's own (not sway's compositing, nor Xwayland's).
# Prints one JSON object. Usage: bench-x11.sh BUILD_DIR [SECONDS] [REPEATS]
set -euo pipefail
# The Xvfb runs are X11 runs: kestrova /s would hand over to the Wayland host on a Wayland session.
unset WAYLAND_DISPLAY
dir=$1
seconds=${2:-5}
repeats=${3:-3}
counter=$(find "$dir" -name libswap_counter.so | head -n1)
pulsar=/usr/libexec/xscreensaver/pulsar
work=$(mktemp -d)
chmod 711 "$work"
# What the measured programs write (settings, the swap count): their user's own.
mkdir -p "$work/u"
server=""
sway=""
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
stop_sway() {
    [ -n "$sway" ] && kill "$sway" 2>/dev/null && wait "$sway" 2>/dev/null
    sway=""
}
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    stop_sway || true
    rm -rf "$work"
}
trap cleanup EXIT
ticks=$(getconf CLK_TCK)

start_server() { # WxH
    [ -n "$server" ] && kill "$server" && wait "$server" 2>/dev/null || true
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
    server=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=:$(cat "$work/display")
}

start_sway() { # WxH: a headless sway with Xwayland; WAYLAND_DISPLAY and DISPLAY name it
    stop_sway
    local run=$work/u/run-$1
    mkdir -p "$run" && chmod 700 "$run"
    [ ${#as_user[@]} -eq 0 ] || chown -R nobody:nogroup "$work/u"
    printf 'output HEADLESS-1 mode %s position 0 0\nseat seat0 fallback true\nxwayland enable\n' \
        "$1" >"$work/sway.config"
    # Nothing of the sway before it: that one's displays are gone.
    env -u WAYLAND_DISPLAY -u DISPLAY -u SWAYSOCK WLR_BACKENDS=headless WLR_RENDERER=pixman \
        WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 XDG_RUNTIME_DIR="$run" HOME="$work/u" \
        "${as_user[@]}" sway -c "$work/sway.config" >"$work/sway-$1.log" 2>&1 &
    sway=$!
    wait_for_sway "$run"
    export XDG_RUNTIME_DIR=$run SWAYSOCK=$sway_ipc WAYLAND_DISPLAY=$sway_display
    rm -f "$work/u/x-display"
    "${as_user[@]}" swaymsg exec "echo \$DISPLAY > $work/u/x-display" >/dev/null
    for _ in $(seq 100); do [ -s "$work/u/x-display" ] && break; sleep 0.1; done
    DISPLAY=$(cat "$work/u/x-display")
    export DISPLAY
}

# shellcheck source=scripts/bench-common.sh
. "$(dirname "$0")/bench-common.sh"

# measure NAME WARM-UP-SECONDS command...: one JSON object for one run.
measure() {
    local name=$1 warm=$2
    shift 2
    local file="$work/u/swaps" config="$work/u/config"
    rm -f "$file"
    local launched=${EPOCHREALTIME/./}
    XDG_CONFIG_HOME=$config LD_PRELOAD=$counter SWAP_COUNTER_FILE=$file "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep "$warm"
    if ! kill -0 "$pid" 2>/dev/null; then # it ended on its own: nothing to measure
        wait "$pid" 2>/dev/null || true
        printf '{"program":"%s","ended_before_measured":true}' "$name"
        return
    fi
    local s1 c1 t1 s2 c2 t2 peak resident
    s1=$(swaps "$file"); c1=$(cpu_ticks $pid); t1=$(date +%s%N)
    sleep "$seconds"
    s2=$(swaps "$file"); c2=$(cpu_ticks $pid); t2=$(date +%s%N)
    peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    resident=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
    local first_frame_us=$(($(awk '{print $4}' "$file") / 1000 - launched))
    kill "$pid"; wait "$pid" 2>/dev/null || true
    awk -v n="$name" -v s="$((s2 - s1))" -v c="$((c2 - c1))" -v t="$((t2 - t1))" -v k="$ticks" \
        -v p="$peak" -v r="$resident" -v f="$first_frame_us" 'BEGIN {
            wall = t / 1e9; cpu = c / k;
            printf "{\"program\":\"%s\",\"frames_per_second\":%.1f,\"cpu_share\":%.3f,", n, s / wall, cpu / wall;
            printf "\"cpu_ms_per_frame\":%.3f,\"peak_resident_mb\":%.1f,", (s > 0 ? cpu * 1000 / s : 0), p / 1024
            printf "\"resident_mb\":%.1f,", r / 1024
            printf "\"start_to_first_swap_ms\":%.1f}", f / 1000 }'
}

runs() { # WxH: every program REPEATS times, in turns
    local first=1
    for _ in $(seq "$repeats"); do
        settings "$work/u/config" '"IPResFailures"=dword:000003b3\n'
        for program in glx_floor kestrova kestrova_vsync_off pulsar; do
            [ $first = 1 ] || printf ','
            first=0
            case $program in
            glx_floor) measure glx_floor 2 "$dir/bin/glx_floor" ;;
            kestrova) measure kestrova 3 "$dir/bin/kestrova" /s ;;
            kestrova_vsync_off)
                settings "$work/u/config" '"IPResFailures"=dword:000003b3\n"VsyncEnabled"=dword:00000000\n'
                measure kestrova_vsync_off 3 "$dir/bin/kestrova" /s
                settings "$work/u/config" '"IPResFailures"=dword:000003b3\n' ;;
            pulsar) measure pulsar 2 "$pulsar" -root ;;
            esac
        done
    done
}

printf '{"seconds_measured":%s,"repeats":%s,"x11_320x240":[' "$seconds" "$repeats"
start_server 320x240
runs
printf '],"x11_1920x1080":['
start_server 1920x1080
# Memory with 1024-pixel clouds and the full scene: long enough for three nebulae.
settings "$work/u/config" '"IPResFailures"=dword:000003b3\n'
measure glx_floor 2 "$dir/bin/glx_floor"
printf ','
measure kestrova 25 "$dir/bin/kestrova" /s
printf ','
# The default start: the connection log first (about 18 s on average), measured well after it.
settings "$work/u/config" ''
measure kestrova_log 45 "$dir/bin/kestrova" /s
printf ','
measure pulsar 2 "$pulsar" -root
printf ']'

# The Wayland host and the X11 host through Xwayland, in turns; the X11 host also as a hack on
# Xwayland's root window (the same frames, without the full-screen window and its input rules),
# which measures where the full-screen X11 host on Xwayland ends itself at once.
sway_runs() { # WxH
    start_sway "$1"
    local first=1
    for _ in $(seq "$repeats"); do
        settings "$work/u/config" '"IPResFailures"=dword:000003b3\n'
        for run in wayland x11 x11_root; do
            [ $first = 1 ] || printf ','
            first=0
            case $run in
            x11_root) measure kestrova_x11_root 4 "${as_user[@]}" "$dir/bin/kestrova" --root ;;
            *) measure "kestrova_$run" 4 "${as_user[@]}" "$dir/bin/kestrova" "--$run" /s ;;
            esac
        done
    done
    stop_sway
}
for size in 320x240 1280x720; do
    printf ',"sway_%s":[' "$size"
    sway_runs "$size"
    printf ']'
done
printf '}\n'
