#!/bin/sh
# Checks that each Windows program imports only DLLs that every Windows has (KERNEL32.dll and
# msvcrt.dll), so that no C++, GCC or thread run-time DLL has to travel with it.
#
#   check_imports.sh <objdump> <program>...
set -u
objdump=${1:?usage: check_imports.sh <objdump> <program>...}
shift
failed=0
for program in "$@"; do
    imports=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort | tr '\n' ' ') || exit 1
    if [ "$imports" != "KERNEL32.dll msvcrt.dll " ]; then
        echo "FAIL: $(basename "$program") imports $imports"
        failed=1
    else
        echo "ok: $(basename "$program") imports $imports"
    fi
done
exit "$failed"
