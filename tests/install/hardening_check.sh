#!/usr/bin/env bash
# Checks that programs carry Debian's hardening, as readelf shows it: position-independent
# (a shared-object type with the PIE flag), relro, immediate binding, the stack protector's check,
# and, unless --no-fortify, fortified libc calls (the __*_chk functions).
# Usage: hardening_check.sh [--no-fortify] <program>...
set -euo pipefail
fortify=1
if [ "${1:-}" = --no-fortify ]; then
    fortify=0
    shift
fi
[ $# -gt 0 ] || { echo "usage: $0 [--no-fortify] <program>..."; exit 2; }
fail=0
for program in "$@"; do
    problems=()
    header=$(readelf -hW "$program")
    dynamic=$(readelf -dW "$program")
    segments=$(readelf -lW "$program")
    symbols=$(readelf --dyn-syms -W "$program")
    grep -q 'Type: *DYN' <<<"$header" && grep -q 'FLAGS_1.*PIE' <<<"$dynamic" ||
        problems+=("not position-independent")
    grep -q 'GNU_RELRO' <<<"$segments" || problems+=("no relro")
    grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" ||
        problems+=("no immediate binding")
    grep -q ' __stack_chk_fail' <<<"$symbols" || problems+=("no stack protector")
    if [ $fortify = 1 ]; then
        grep -Eq ' __[a-z_]+_chk(@|$)' <<<"$(grep -v __stack_chk_fail <<<"$symbols")" ||
            problems+=("no fortified calls")
    fi
    if [ ${#problems[@]} -gt 0 ]; then
        echo "$program: $(IFS=,; echo "${problems[*]}" | sed 's/,/, /g')"
        fail=1
    fi
done
exit $fail
