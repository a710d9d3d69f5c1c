#!/bin/sh
# Runs one recorded conversation, <case>.in of this folder, with the console program of a build and
# compares what it printed, times masked, with <case>.out. With an emulator command after the case
# the program runs under it (a cross build: the same engine must print the same text on every
# target); with --record instead, <case>.out is rewritten.
#
#   run_transcript.sh <build-dir> <case> [--record | emulator command...]
#
# The program runs from a scratch copy with no book.txt beside it, as when recorded.
set -u
usage='usage: run_transcript.sh <build-dir> <case> [--record | emulator...]'
build=$(cd "${1:?$usage}" && pwd)
name=${2:?$usage}
shift 2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/mask_times.sh"
record=no
if [ "${1:-}" = --record ]; then
    record=yes
    shift
fi

scratch="$build/transcripts/$name"
rm -rf "$scratch"
mkdir -p "$scratch"
cp "$build/pocketknight" "$build/libpocketknight.so" "$scratch/"

if ! "$@" "$scratch/pocketknight" <"$here/$name.in" >"$scratch/raw"; then
    echo "FAIL: the program did not exit 0"
    exit 1
fi
mask_times <"$scratch/raw" >"$scratch/got"
if [ "$record" = yes ]; then
    cp "$scratch/got" "$here/$name.out"
    echo "recorded $name.out: $(wc -l <"$scratch/got") lines"
    exit 0
fi
if ! cmp -s "$here/$name.out" "$scratch/got"; then
    echo "FAIL: the output differs from $name.out (recorded, then this run)"
    diff "$here/$name.out" "$scratch/got" | head -40
    exit 1
fi
echo "ok: $(wc -l <"$scratch/got") lines as recorded"
