#!/usr/bin/env bash
# pocketknight-uci driven by real clients nobody here wrote:
# 1. Debian's xboard, through Debian's polyglot adapter (-fUCI), headless under Xvfb, plays a
#    short match against Fairy-Max from FEN positions with both engines pondering; xboard's PGN
#    and debug log and polyglot's log are checked, every go ponder answered after its ponderhit
#    or stop, no time lost (tests/gui/xboard_match.py --uci --ponder).
# 2. node-uci, a UCI client library from npm, drives clocked games from FEN positions with
#    analysis (go infinite, then stop), then a game in which the engine ponders (on a hit
#    ponderhit, and a score must come after it, as python-chess and lichess-bot need; on a miss
#    stop, position and go, by turns in one write and as python-chess sends them); chess.js
#    checks every move (tests/uci-client).
# Both run at once when the machine has four cores or more. Run alone:
#   .ci/steps/45-uci-clients.sh            (logs stay in build/uci-match and build/uci-client.log)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# The GUI, the adapter, the virtual display, the opponent, Python for the match driver, and Node.js
# with npm, when absent (Debian; needs root).
source "$root/.ci/packages.sh"
install_missing xboard polyglot xvfb xauth fairymax python3
install_node

# The UCI program of the shared Release build (with the book beside it).
release_build pocketknight_uci

# The client libraries, at the versions package-lock.json names, in a scratch copy of the client.
client="$(mktemp -d)"
trap 'rm -rf "$client"' EXIT
cp "$root/tests/uci-client/package.json" "$root/tests/uci-client/package-lock.json" \
    "$root/tests/uci-client/clocked_game.mjs" "$client/"
npm ci --prefix "$client" --no-audit --no-fund --loglevel=error

match() {
    python3 "$root/tests/gui/xboard_match.py" --uci --ponder --engine "$build/pocketknight-uci" --games 2 \
        --time-control 0:10 --increment 0 --out "$build/uci-match"
}
clocked_games() {
    # The log is printed whatever the result (in the background, errexit would skip the cat).
    local rc=0
    node "$client/clocked_game.mjs" --engine "$build/pocketknight-uci" --base 10000 --inc 100 --plies 100 \
        >"$build/uci-client.log" 2>&1 || rc=$?
    cat "$build/uci-client.log"
    return $rc
}

# Four cores or more: the match (two engines) and the client games side by side, so that no
# engine waits for a core while its clock runs; else one after the other.
if (($(nproc) >= 4)); then
    clocked_games &
    client_pid=$!
    match_rc=0
    match || match_rc=$?
    client_rc=0
    wait "$client_pid" || client_rc=$?
else
    match_rc=0
    match || match_rc=$?
    client_rc=0
    clocked_games || client_rc=$?
fi
echo "xboard match through polyglot: exit $match_rc; node-uci clocked games: exit $client_rc"
((match_rc == 0 && client_rc == 0))
