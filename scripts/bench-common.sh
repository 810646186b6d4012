# What the benchmark scripts that run the saver on desktops share; sourced, with `as_user` set
# (empty, or the command that runs a program as "nobody").

settings() { # folder, value lines
    mkdir -p "$1/Tavrenith"
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tavrenith\\Kestrova]\n%b' "$2" \
        >"$1/Tavrenith/Kestrova.reg"
    [ ${#as_user[@]} -eq 0 ] || chown -R nobody:nogroup "$1"
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; } # user + system time of a process
swaps() { awk '{print $1}' "$1" 2>/dev/null || echo 0; }   # what the swap counter wrote so far

# wait_for_sway RUN-FOLDER: waits until the sway whose runtime folder it is has its IPC socket and
# its Wayland display; sets sway_ipc (the socket's path) and sway_display (e.g. wayland-1).
wait_for_sway() {
    sway_ipc=""
    for _ in $(seq 200); do
        sway_ipc=$(find "$1" -name 'sway-ipc.*.sock' | head -n1)
        [ -n "$sway_ipc" ] && ls "$1"/wayland-? >/dev/null 2>&1 && break
        sleep 0.1
    done
    sway_display=$(basename "$(ls "$1"/wayland-? | head -n1)")
}
