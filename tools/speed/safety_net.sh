#!/bin/sh
# Checks that a build still prints exactly what the recorded engine printed: every recorded
# conversation of tests/transcripts (the bench report, console and XBoard searches from varied
# positions, special moves), times masked, and the perft tool's counts of every position of the
# perft table. Run it before every commit that touches the engine.
#
#   tools/speed/safety_net.sh <build-dir>            compare with the recordings
#   tools/speed/safety_net.sh <build-dir> --record   rewrite the recorded conversations
#
# CTest runs the same recordings (ctest -R '^Transcript\.'); this is the way to run them with a
# build that has no tests.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: safety_net.sh <build-dir> [--record]}" && pwd)
record=${2:-}
transcripts="$root/tests/transcripts"

failed=0
count=0
for case_in in "$transcripts"/*.in; do
    name=$(basename "$case_in" .in)
    count=$((count + 1))
    if ! out=$(sh "$transcripts/run_transcript.sh" "$build" "$name" $record); then
        echo "DIFFERS $name"
        echo "$out" | head -20
        failed=1
    fi
done
if [ "$record" = "--record" ]; then
    echo "recorded $count conversations"
    exit 0
fi
# Perft: each position of the table at its deepest depth, and at depth 3 with every make/unmake
# verified on the way.
while IFS=';' read -r name fen counts; do
    case $name in '#'* | '') continue ;; esac
    set -- $counts
    depth=$#
    eval "deepest=\${$depth}"
    count=$((count + 2))
    got=$("$build/pocketknight-perft" "$fen" "$depth" 2>/dev/null | tail -n 1) || got="exit $?"
    if [ "$got" != "$deepest" ]; then
        echo "DIFFERS perft $name depth $depth: $got, not $deepest"
        failed=1
    fi
    got=$("$build/pocketknight-perft" "$fen" 3 --check 2>/dev/null) || got="exit $?"
    if [ "$got" != "$3" ]; then
        echo "DIFFERS checked perft $name depth 3: $got, not $3"
        failed=1
    fi
done <"$root/tests/board/perft.epd"
[ "$failed" = 0 ] && echo "safety net: all $count outputs identical"
exit "$failed"
