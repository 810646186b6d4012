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
