#!/usr/bin/env bash
# Measures the strength levels of pocketknight-uci in games through a tournament manager
# (fastchess; build it from its public source, see docs/strength.md), anchored on Stockfish's UCI_Elo:
#   openings the opening set (tools/levels/make_openings.py), when there is none yet
#   anchors  each anchored level against Stockfish at the UCI_Elo given for it
#   chain    each level below against the next one up, so the bottom hangs on the anchors
#   summary  the table of every level's Elo from the results so far
#   times    how long each level thought a move in the games so far
#   mates    the level's moves in every game so far that let the opponent mate at once, or miss
#            a mate at once (tools/levels/count_mates.py)
# Every match's log and PGN stay in the output directory; the summary reads them.
#
# Usage: FASTCHESS=/path/to/fastchess tools/levels/calibrate.sh [step...]
#   (no step: openings anchors chain summary mates)
# Settings (environment):
#   FASTCHESS    the tournament manager (required for the matches)
#   ENGINE       the program (default build/pocketknight-uci)
#   STOCKFISH    the anchor (default /usr/games/stockfish, Debian's 15.1)
#   OUT          where results go (default build-levels)
#   TC           time control (default 10+0.1)
#   GAMES        games per match, in pairs from the same opening (default 200)
#   CONCURRENCY  games at once (default nproc less one, at most 8)
#   ANCHORED     level:anchor pairs, each level played against Stockfish at the anchor's UCI_Elo
#                (default "1000:1350 1200:1350 1400:1400 1600:1600 1700:1700 1800:1800"; UCI_Elo
#                1800, the top of the range, is full strength)
#   CHAIN        lower:upper pairs of levels played against each other (default "600:800 800:1000")
#   TAG          a name for this run's files (default the time control)
#   BEFORE       for the mates step: another build of the program, whose moves in the same
#                positions are counted too
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
ENGINE="${ENGINE:-$root/build/pocketknight-uci}"
STOCKFISH="${STOCKFISH:-/usr/games/stockfish}"
OUT="${OUT:-$root/build-levels}"
TC="${TC:-10+0.1}"
GAMES="${GAMES:-200}"
cores=$(nproc)
CONCURRENCY="${CONCURRENCY:-$((cores > 9 ? 8 : (cores > 1 ? cores - 1 : 1)))}"
ANCHORED="${ANCHORED:-1000:1350 1200:1350 1400:1400 1600:1600 1700:1700 1800:1800}"
CHAIN="${CHAIN:-600:800 800:1000}"
TAG="${TAG:-$TC}"
openings="$OUT/openings.epd"
mkdir -p "$OUT"

level=(option.OwnBook=false option.UCI_LimitStrength=true)
anchor_options=(option.UCI_LimitStrength=true)

# Plays one match: name, then the first engine's settings, --, the second's. The log and PGN are
# OUT/TAG-name.log and .pgn; the first engine's result is the log's last "Elo:" line.
match() {
    local name="$1" first=()
    shift
    while [[ "$1" != -- ]]; do
        first+=("$1")
        shift
    done
    shift
    : "${FASTCHESS:?set FASTCHESS to the tournament manager}"
    [[ -s "$openings" ]] || step_openings
    echo "== $name ($GAMES games at $TC, $CONCURRENCY at once; load before:$(uptime | sed 's/.*average://'))"
    "$FASTCHESS" -engine "${first[@]}" -engine "$@" -each tc="$TC" \
        -openings file="$openings" format=epd order=random -rounds $((GAMES / 2)) -games 2 -repeat \
        -concurrency "$CONCURRENCY" -recover -pgnout file="$OUT/$TAG-$name.pgn" notation=uci \
        -config outname="$OUT/$TAG-$name.json" \
        >"$OUT/$TAG-$name.log" 2>&1
    grep -A2 '^Results of' "$OUT/$TAG-$name.log" | tail -3
    echo "load after:$(uptime | sed 's/.*average://')"
}

step_openings() {
    [[ -s "$openings" ]] || python3 "$root/tools/levels/make_openings.py" "$STOCKFISH" "$openings"
}

step_anchors() {
    for pair in $ANCHORED; do
        local elo="${pair%:*}" anchor="${pair#*:}"
        match "L$elo-sf$anchor" cmd="$ENGINE" name="L$elo" "${level[@]}" option.UCI_Elo="$elo" -- \
            cmd="$STOCKFISH" name="sf$anchor" "${anchor_options[@]}" option.UCI_Elo="$anchor"
    done
}

step_chain() {
    for pair in $CHAIN; do
        local low="${pair%:*}" high="${pair#*:}"
        match "L$low-L$high" cmd="$ENGINE" name="L$low" "${level[@]}" option.UCI_Elo="$low" -- \
            cmd="$ENGINE" name="L$high" "${level[@]}" option.UCI_Elo="$high"
    done
}

# Prints how long each level thought a move in the games so far: the mean and the longest.
step_times() {
    python3 - "$OUT/$TAG"-L*.pgn <<'TIMES'
import collections, re, sys
times = collections.defaultdict(list)
for path in sys.argv[1:]:
    for game in open(path).read().split("[Event ")[1:]:
        tags = dict(re.findall(r'\[(\w+) "(.*)"\]', game))
        sides = [tags["White"], tags["Black"]]
        if tags.get("FEN", " w ").split()[1] == "b":
            sides.reverse()
        for i, seconds in enumerate(re.findall(r"\{[^}]*?([0-9.]+)s[,}]", game)):
            if re.match(r"^L\d+$", sides[i % 2]):
                times[sides[i % 2]].append(float(seconds) * 1000)
for name in sorted(times, key=lambda n: int(n[1:])):
    t = times[name]
    print("%-6s %7d moves, %6.1f ms a move, the longest %5.0f ms" % (name, len(t), sum(t) / len(t), max(t)))
TIMES
}

step_mates() {
    python3 "$root/tools/levels/count_mates.py" "$STOCKFISH" ${BEFORE:+--before "$BEFORE"} "$OUT/$TAG"-L*.pgn
}

# Prints each level's Elo: an anchored level's is the anchor's plus its result; a chained one's
# is the level above's plus its result, the errors (95 %) added in quadrature down the chain.
step_summary() {
    {
        for pair in $ANCHORED; do echo "anchor ${pair%:*} ${pair#*:} $OUT/$TAG-L${pair%:*}-sf${pair#*:}.log"; done
        for pair in $CHAIN; do echo "chain ${pair%:*} ${pair#*:} $OUT/$TAG-L${pair%:*}-L${pair#*:}.log"; done
    } | awk -v tc="$TC" '
        function result(path,    line, f) {
            elo = ""; err = ""; games = ""; score = ""
            while ((getline line < path) > 0) {
                if (line ~ /^Elo: /) { split(line, f, /[ ,]+/); elo = f[2]; err = f[4] }
                if (line ~ /^Games: /) { split(line, f, /[ ,]+/); games = f[2]; score = line; sub(/^.*Points: /, "", score) }
            }
            close(path)
            return elo != ""
        }
        { kind[NR] = $1; a[NR] = $2; b[NR] = $3; file[NR] = $NF }
        END {
            printf "%-6s %-22s %-16s %6s  %s\n", "level", "measured Elo (95 %)", "against", "games", "points"
            for (i = 1; i <= NR; i++) if (kind[i] == "anchor" && result(file[i])) {
                value[a[i]] = b[i] + elo; error[a[i]] = err
                printf "%-6s %5d +- %-13.0f %-16s %6s  %s\n", a[i], value[a[i]], err, "Stockfish " b[i], games, score
            }
            for (i = NR; i >= 1; i--) if (kind[i] == "chain" && (b[i] in value) && result(file[i])) {
                value[a[i]] = value[b[i]] + elo; error[a[i]] = sqrt(error[b[i]] ^ 2 + err ^ 2)
                printf "%-6s %5d +- %-13.0f %-16s %6s  %s\n", a[i], value[a[i]], error[a[i]], "level " b[i], games, score
            }
            printf "time control %s\n", tc
        }'
}

steps=("$@")
((${#steps[@]} > 0)) || steps=(openings anchors chain summary mates)
for s in "${steps[@]}"; do
    case "$s" in
        openings | anchors | chain | summary | times | mates) "step_$s" ;;
        *)
            echo "unknown step: $s (openings, anchors, chain, summary, times, mates)" >&2
            exit 2
            ;;
    esac
done
