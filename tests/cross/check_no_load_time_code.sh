#!/bin/sh
# Checks that loading the library runs nothing of the engine's own: no object
# file of the engine carries static initialisers (.init_array or .ctors).
#
#   check_no_load_time_code.sh <objdump> <object files...>
set -u
objdump=${1:?usage: check_no_load_time_code.sh <objdump> <objects...>}
shift
failed=0
for object in "$@"; do
    sections=$("$objdump" -h "$object") || exit 1
    if printf '%s\n' "$sections" | grep -q -E '[[:space:]]\.(init_array|ctors)'; then
        echo "FAIL: $object has static initialisers"
        failed=1
    fi
done
[ "$failed" = 0 ] && echo "ok: $# engine objects, none with static initialisers"
exit "$failed"
