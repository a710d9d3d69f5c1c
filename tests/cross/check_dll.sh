#!/bin/sh
# Checks pocketknight.dll as a host meets it: its only export is Run, under
# that plain name (no _Run, no Run@4). check_imports.sh checks what it imports.
#
#   check_dll.sh <objdump> <pocketknight.dll>
set -u
objdump=${1:?usage: check_dll.sh <objdump> <dll>}
dll=${2:?usage: check_dll.sh <objdump> <dll>}
headers=$("$objdump" -p "$dll") || exit 1

# The names of the export table, one a line.
exports=$(printf '%s\n' "$headers" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p')

failed=0
if [ "$exports" != "Run" ]; then
    echo "FAIL: the exports are not exactly Run:"
    printf '%s\n' "$exports"
    failed=1
fi
[ "$failed" = 0 ] && echo "ok: exports Run only"
exit "$failed"
