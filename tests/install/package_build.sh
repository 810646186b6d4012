#!/usr/bin/env bash
# Builds the binary packages from a source package as a clean build machine does: the .dsc is
# unpacked with dpkg-source -x into an empty folder and built there with dpkg-buildpackage -b,
# in a network namespace of its own (no network), with no sudo to be found, and, when run as root,
# as the unprivileged user nobody with a HOME of its own. The .deb files land in <folder>.
# A compiler cache in <ccache-dir> (nobody's, when run as root) keeps later runs quick.
# Usage: package_build.sh <package.dsc> <empty-folder> <ccache-dir>
set -euo pipefail
dsc=$(realpath "$1")
folder=$2
cache=$3
mkdir -p "$folder" "$cache"
folder=$(realpath "$folder")
[ -z "$(ls -A "$folder")" ] || { echo "$folder is not empty"; exit 1; }
mkdir "$folder/home"

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chown nobody:nogroup "$folder" "$folder/home"
    chown -R nobody:nogroup "$cache"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
    # The source package must be readable by nobody: a copy in the folder.
    cp "$dsc" "$(dirname "$dsc")/$(sed -n 's/^ [0-9a-f]\{32\} [0-9]* //p' "$dsc" | head -n 1)" "$folder/"
    chown nobody:nogroup "$folder"/*.dsc "$folder"/*.tar.*
    dsc=$folder/$(basename "$dsc")
    namespaces=(unshare --net --mount)
else
    namespaces=(unshare --user --map-user="$(id -u)" --map-group="$(id -g)" --net --mount)
fi

path=/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin
environment=(HOME="$folder/home" PATH="$path" LANG=C.UTF-8 USER=nobody LOGNAME=nobody
    DEB_BUILD_OPTIONS=parallel=2)
if command -v ccache >/dev/null; then
    environment+=(CCACHE_DIR="$cache" CCACHE_BASEDIR="$folder" CCACHE_NOHASHDIR=true
        CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# Inside the namespaces: where sudo is installed, its folder is seen through a read-only overlay
# that leaves it out (a whiteout), so that no sudo is on the PATH or anywhere else; the loopback
# device stays down, so that any address fails at once.
# shellcheck disable=SC2016 # expanded by the inner shell
inner='
    set -e
    for sudo in $(PATH='"$path"' type -ap sudo); do
        bin=$(realpath "$(dirname "$sudo")")
        hidden=$(mktemp -d)
        mknod "$hidden/sudo" c 0 0
        mount -t overlay overlay -o lowerdir="$hidden:$bin" "$bin"
    done
    cd "$0"
    exec "$@"'
# shellcheck disable=SC2016 # expanded by the inner shell
build='
    set -e
    if command -v sudo >/dev/null; then echo "sudo is on the PATH"; exit 1; fi
    if getent ahosts deb.debian.org >/dev/null 2>&1; then echo "the network answers"; exit 1; fi
    dpkg-source -x "$0" source
    cd source
    dpkg-buildpackage -b -us -uc'
"${namespaces[@]}" bash -c "$inner" "$folder" \
    "${as_user[@]}" env -i "${environment[@]}" bash -c "$build" "$dsc" \
    >"$folder/build.log" 2>&1 || {
    tail -n 60 "$folder/build.log"
    echo "the package's build failed: $folder/build.log"
    exit 1
}
ls "$folder"/*.deb >/dev/null
