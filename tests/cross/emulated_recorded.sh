#!/bin/sh
# Runs one recorded conversation of the speed safety net with a cross-built
# console host under its emulator and compares the output with the record:
# the same engine must print the same text on every target.
#
#   emulated_recorded.sh <build-dir> <case> <emulator command...>
#
# The host runs from a scratch copy with no book.txt beside it, as when recorded.
set -u
build=$(cd "${1:?usage: emulated_recorded.sh <build-dir> <case> <emulator...>}" && pwd)
name=${2:?usage: emulated_recorded.sh <build-dir> <case> <emulator...>}
shift 2
here=$(cd "$(dirname "$0")" && pwd)
records="$here/../../tools/speed"

scratch="$build/emulated-cases/$name"
rm -rf "$scratch"
mkdir -p "$scratch"
cp "$build/pocketknight" "$build/libpocketknight.so" "$scratch/"

if ! "$@" "$scratch/pocketknight" <"$records/cases/$name.in" >"$scratch/raw"; then
    echo "FAIL: the host did not exit 0"
    exit 1
fi
# Times, and the figures computed from them, differ run to run.
grep -v -e '^Time: ' -e '^Best time: ' -e '^Nodes per second: ' "$scratch/raw" |
    sed -E 's/^([0-9]+ -?[0-9]+) [0-9]+ ([0-9]+)/\1 T \2/' >"$scratch/got"
if ! cmp -s "$records/expected/$name.out" "$scratch/got"; then
    echo "FAIL: the output differs from the record"
    diff "$records/expected/$name.out" "$scratch/got" | head -40
    exit 1
fi
echo "ok: $(wc -l <"$scratch/got") lines as recorded"
