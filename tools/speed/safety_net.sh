#!/bin/sh
# Checks that a build still prints exactly what the recorded engine printed: the bench report,
# console and XBoard searches from varied positions, and perft counts. Times, and the figures
# computed from them, are masked. Run it before every commit that touches the engine.
#
#   tools/speed/safety_net.sh <build-dir>            compare with tools/speed/expected
#   tools/speed/safety_net.sh <build-dir> --record   rewrite tools/speed/expected
#
# The host runs from a scratch copy with no book.txt beside it, so no book move interferes.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: safety_net.sh <build-dir> [--record]}" && pwd)
record=${2:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$build/pocketknight" "$build/libpocketknight.so" "$scratch/"
mkdir -p "$scratch/out"

# Drops the timing lines and the time column of XBoard thinking lines.
mask_times() {
    grep -v -e '^Time: ' -e '^Best time: ' -e '^Nodes per second: ' |
        sed -E 's/^([0-9]+ -?[0-9]+) [0-9]+ ([0-9]+)/\1 T \2/'
}

failed=0
for case_in in "$here"/cases/*.in; do
    name=$(basename "$case_in" .in)
    "$scratch/pocketknight" < "$case_in" | mask_times > "$scratch/out/$name.out"
done
# Perft: one "FEN;depth;leaves" line per position of perft.epd (its third field is not read).
while IFS=';' read -r fen depth _; do
    printf '%s;%s;%s\n' "$fen" "$depth" "$("$build/pocketknight-perft" "$fen" "$depth" 2>/dev/null | tail -n 1)"
done < "$here/perft.epd" > "$scratch/out/perft.out"
# The same positions at depth 3 with every make/unmake verified on the way.
while IFS=';' read -r fen _ _; do
    status=0
    leaves=$("$build/pocketknight-perft" "$fen" 3 --check 2>/dev/null) || status=$?
    printf '%s;3 checked;%s;exit %s\n' "$fen" "$leaves" "$status"
done < "$here/perft.epd" > "$scratch/out/perft_checked.out"

if [ "$record" = "--record" ]; then
    rm -f "$here"/expected/*.out
    cp "$scratch"/out/*.out "$here/expected/"
    echo "recorded $(ls "$here"/expected | wc -l) outputs"
    exit 0
fi
for expected in "$here"/expected/*.out; do
    name=$(basename "$expected")
    if [ ! -f "$scratch/out/$name" ]; then
        echo "MISSING $name"
        failed=1
    elif ! cmp -s "$expected" "$scratch/out/$name"; then
        echo "DIFFERS $name"
        diff "$expected" "$scratch/out/$name" | head -20
        failed=1
    fi
done
[ "$failed" = 0 ] && echo "safety net: all $(ls "$here"/expected | wc -l) outputs identical"
exit "$failed"
