#!/usr/bin/env bash
# pocketknight-uci driven by real clients nobody here wrote:
# 1. Debian's xboard, through Debian's polyglot adapter (-fUCI), headless under Xvfb, plays a
#    short match against Fairy-Max from FEN positions; xboard's PGN and debug log and polyglot's
#    log are checked (tests/gui/xboard_match.py --uci).
# 2. node-uci, a UCI client library from npm, drives clocked games from FEN positions with
#    analysis (go infinite, then stop); chess.js checks every move (tests/uci-client).
# Both run at once when the machine has four cores or more. Run alone:
#   .ci/steps/45-uci-clients.sh            (logs stay in build-ci-uci/match and build-ci-uci/client.log)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$root/build-ci-uci"

# The GUI, the adapter, the virtual display, the opponent, Python for the match driver, Node.js, and
# the certificates npm needs to reach the registry over https, when absent (Debian; needs root).
missing=()
for p in xboard polyglot xvfb xauth fairymax python3 ca-certificates; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
# Node.js may come from elsewhere than Debian's packages (with its own npm): ask for the commands.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]} > 0)); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The UCI program only (with the book beside it).
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOCKETKNIGHT_WERROR=ON -DPOCKETKNIGHT_TESTS=OFF
cmake --build "$build" --target pocketknight_uci

# The client libraries, at the versions package-lock.json names, in a scratch copy of the client.
client="$(mktemp -d)"
trap 'rm -rf "$client"' EXIT
cp "$root/tests/uci-client/package.json" "$root/tests/uci-client/package-lock.json" \
    "$root/tests/uci-client/clocked_game.mjs" "$client/"
npm ci --prefix "$client" --no-audit --no-fund --loglevel=error

match() {
    python3 "$root/tests/gui/xboard_match.py" --uci --engine "$build/pocketknight-uci" --games 2 \
        --time-control 0:10 --increment 0 --out "$build/match"
}
clocked_games() {
    node "$client/clocked_game.mjs" --engine "$build/pocketknight-uci" --base 10000 --inc 100 --plies 100 \
        >"$build/client.log" 2>&1
    local rc=$?
    cat "$build/client.log"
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
