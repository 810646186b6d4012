#!/usr/bin/env bash
# Makes `apt-get source` work: adds a deb-src entry derived from the machine's own package sources
# when there is none yet. Run by the scripts that fetch a Debian source package.
set -euo pipefail
grep -rqs -e '^deb-src ' -e '^Types:.*deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/ && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
{
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && sed 's/^Types: *deb$/Types: deb-src/' "$f" && echo
    done
} | $sudo tee /etc/apt/sources.list.d/kestrova-deb-src.sources >/dev/null
if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list |
        $sudo tee /etc/apt/sources.list.d/kestrova-deb-src.list >/dev/null
fi
$sudo apt-get update -qq
