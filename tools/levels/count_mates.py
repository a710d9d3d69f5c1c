#!/usr/bin/env python3
"""Counts the levels' moves in PGN games that let the opponent mate at once, or miss a mate at once.

Every move of a player named L<elo> (a level of calibrate.sh) is checked by Stockfish: a move
"allows" when the opponent then has a mate in one while another move would have avoided it
("lost" too when Stockfish at depth 12 already saw a forced mate against the mover), and "misses"
when the mover had a mate in one and played something else. With --before, another build of the
program is asked for its move at the same level in each of those positions, and its moves are
counted the same way: the count before a change, on the very positions of the games after it
(not at full strength, L1800, which searches alike in both).
The games must be written with UCI moves (fastchess -pgnout notation=uci).

Usage: count_mates.py STOCKFISH [--before ENGINE] [--jobs 4] GAMES.pgn...
"""
import argparse
import collections
import multiprocessing
import re
import subprocess

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
MOVE = re.compile(r"^[a-h][1-8][a-h][1-8][qrbn]?$")
# The UCI_Elo that is full strength.
FULL_STRENGTH = 1800


class Uci:
    """A UCI engine asked one thing at a time."""

    def __init__(self, path, options=()):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.ask("uci", "uciok")
        for name, value in options:
            self.send("setoption name %s value %s" % (name, value))

    def send(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    def ask(self, command, until):
        self.send(command)
        answer = []
        while True:
            reply = self.process.stdout.readline()
            if not reply:
                raise SystemExit("engine ended")
            answer.append(reply.split())
            if answer[-1] and answer[-1][0] == until:
                return answer

    def go(self, fen, moves, go):
        self.send("position fen %s%s" % (fen, " moves " + " ".join(moves) if moves else ""))
        return self.ask("go " + go, "bestmove")

    def score(self, fen, moves, depth):
        """Returns the last score ("cp"/"mate", value) of a search of depth plies."""
        score = None
        for words in self.go(fen, moves, "depth %d" % depth):
            if "score" in words:
                at = words.index("score")
                score = (words[at + 1], int(words[at + 2]))
        return score

    def close(self):
        self.send("quit")
        self.process.wait()


def games(path):
    """Yields (white, black, fen, moves) of each game of a PGN file."""
    tags, text = {}, []
    for line in list(open(path)) + ["[Event \"\"]"]:
        if line.startswith("["):
            if text:
                body = re.sub(r"\{[^}]*\}", " ", " ".join(text))
                yield tags.get("White"), tags.get("Black"), tags.get("FEN", START), [w for w in body.split() if MOVE.match(w)]
                tags, text = {}, []
            m = re.match(r'\[(\w+) "(.*)"\]', line)
            if m:
                tags[m.group(1)] = m.group(2)
        elif line.strip():
            text.append(line)


def check_game(args):
    stockfish, before, (white, black, fen, moves) = args
    oracle = Uci(stockfish)
    old = Uci(before, [("OwnBook", "false")]) if before else None
    counts = collections.Counter()
    found = []
    black_first = fen.split()[1] == "b"

    # Returns what a move after moves[:i] does: "mates", "allows" (the reply mates) or "".
    def effect(move, i):
        after = oracle.score(fen, moves[:i] + [move], 3)
        return "mates" if after == ("mate", 0) else "allows" if after == ("mate", 1) else ""

    for i, move in enumerate(moves):
        name = black if (i % 2 == 0) == black_first else white
        if not name or not re.match(r"^L\d+$", name):
            continue
        elo = int(name[1:])
        can_mate = oracle.score(fen, moves[:i], 4) == ("mate", 1)
        plays = [("after", move)]
        # Full strength (the top of UCI_Elo) is the same search in either build.
        if old and elo < FULL_STRENGTH:
            old.send("setoption name UCI_LimitStrength value true")
            old.send("setoption name UCI_Elo value %d" % elo)
            side = "wtime 10000 btime 10000 winc 100 binc 100"
            plays.append(("before", old.go(fen, moves[:i], side)[-1][1]))
        for when, played in plays:
            counts[name, when, "moves"] += 1
            what = effect(played, i)
            if can_mate and what != "mates":
                counts[name, when, "misses"] += 1
                found.append("%s %s misses a mate in one: %s moves %s, played %s" % (name, when, fen, " ".join(moves[:i]), played))
            # A shallow search may not see that every move lets a mate in: the deep one does.
            deep = oracle.score(fen, moves[:i], 12) if what == "allows" else None
            if deep is not None and deep != ("mate", -1):
                counts[name, when, "allows"] += 1
                lost = deep[0] == "mate" and deep[1] < 0
                if lost:
                    counts[name, when, "allows when lost"] += 1
                found.append("%s %s allows a mate in one%s: %s moves %s, played %s" % (
                    name, when, " (lost anyway)" if lost else "", fen, " ".join(moves[:i]), played))
    oracle.close()
    if old:
        old.close()
    return counts, found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("stockfish")
    parser.add_argument("pgn", nargs="+")
    parser.add_argument("--before", help="another build of the program, asked in the same positions")
    parser.add_argument("--jobs", type=int, default=4, help="games checked at once (default 4)")
    args = parser.parse_args()

    work = [(args.stockfish, args.before, game) for path in args.pgn for game in games(path)]
    total = collections.Counter()
    with multiprocessing.Pool(args.jobs) as pool:
        for counts, found in pool.imap_unordered(check_game, work):
            total.update(counts)
            for line in found:
                print(line)
    whens = ["after", "before"] if args.before else ["after"]
    print("%-6s %-7s %7s %7s %17s %7s" % ("level", "build", "moves", "allows", "allows when lost", "misses"))
    for name in sorted({k[0] for k in total}, key=lambda n: int(n[1:])):
        for when in whens:
            c = [total[name, when, what] for what in ("moves", "allows", "allows when lost", "misses")]
            if c[0] > 0:
                print("%-6s %-7s %7d %7d %17d %7d" % (name, when, *c))
    print("%d games in %s" % (len(work), " ".join(args.pgn)))


if __name__ == "__main__":
    main()
