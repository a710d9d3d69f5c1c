#!/bin/sh
# Checks pocketknight.dll as a host meets it: its only export is Run, under
# that plain name (no _Run, no Run@4), and it needs no DLL beyond the
# system's own (no C++ or GCC run-time DLL has to travel with it).
#
#   check_dll.sh <objdump> <pocketknight.dll>
set -u
objdump=${1:?usage: check_dll.sh <objdump> <dll>}
dll=${2:?usage: check_dll.sh <objdump> <dll>}
headers=$("$objdump" -p "$dll") || exit 1

# The names of the export table, one a line.
exports=$(printf '%s\n' "$headers" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p')
imports=$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort)

failed=0
if [ "$exports" != "Run" ]; then
    echo "FAIL: the exports are not exactly Run:"
    printf '%s\n' "$exports"
    failed=1
fi
if [ "$imports" != "$(printf 'KERNEL32.dll\nmsvcrt.dll')" ]; then
    echo "FAIL: the DLL imports more than KERNEL32.dll and msvcrt.dll:"
    printf '%s\n' "$imports"
    failed=1
fi
[ "$failed" = 0 ] && echo "ok: exports Run only; imports KERNEL32.dll and msvcrt.dll"
exit "$failed"
