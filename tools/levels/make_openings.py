#!/usr/bin/env python3
"""Writes a balanced opening set as EPD, owing nothing to the engine's book: lines Stockfish plays
from the start, each ply drawn among its best few moves, kept when it scores them near level.

Each line is PLIES plies long; at each ply Stockfish, at depth PICK_DEPTH with MultiPV 5, offers
its moves within SPREAD centipawns of its best, and a seeded draw picks one of them. A line kept
ends in a position distinct from the others' and scored within WITHIN centipawns at depth DEPTH.

Usage: make_openings.py STOCKFISH OUT.epd [--count 400] [--plies 8] [--depth 12] [--within 60]
                        [--pick-depth 8] [--spread 50] [--seed 1]
"""
import argparse
import random
import subprocess


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("stockfish")
    parser.add_argument("out")
    parser.add_argument("--count", type=int, default=400, help="openings to write (default 400)")
    parser.add_argument("--plies", type=int, default=8, help="plies of each line (default 8)")
    parser.add_argument("--depth", type=int, default=12, help="Stockfish's depth for the balance (default 12)")
    parser.add_argument("--within", type=int, default=60, help="largest |score| kept, centipawns (default 60)")
    parser.add_argument("--pick-depth", type=int, default=8, help="Stockfish's depth for each ply (default 8)")
    parser.add_argument("--spread", type=int, default=50, help="moves offered within this of the best (default 50)")
    parser.add_argument("--seed", type=int, default=1, help="the draws' seed (default 1)")
    args = parser.parse_args()

    sf = subprocess.Popen([args.stockfish], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def ask(command, until):
        sf.stdin.write(command + "\n")
        sf.stdin.flush()
        answer = []
        while True:
            reply = sf.stdout.readline()
            if not reply:
                raise SystemExit("stockfish ended")
            answer.append(reply.strip())
            if reply.startswith(until):
                return answer

    # Returns {move: score} of the last iteration's lines and the best line's score (None: a mate).
    def search(moves, depth, multipv):
        ask("setoption name MultiPV value %d\nisready" % multipv, "readyok")
        scores = {}
        for reply in ask("position startpos moves %s\ngo depth %d" % (" ".join(moves), depth), "bestmove"):
            words = reply.split()
            if "score" in words and "pv" in words and ("depth", str(depth)) == tuple(words[1:3]):
                at = words.index("score")
                if words[at + 1] == "cp":
                    scores[words[words.index("pv") + 1]] = int(words[at + 2])
        return scores

    draws = random.Random(args.seed)
    ask("uci", "uciok")
    seen = set()
    tried = 0
    with open(args.out, "w") as out:
        while len(seen) < args.count and tried < 20 * args.count:
            tried += 1
            moves = []
            while len(moves) < args.plies:
                offered = search(moves, args.pick_depth, 5)
                if not offered:
                    break
                best = max(offered.values())
                moves.append(draws.choice(sorted(m for m, s in offered.items() if s >= best - args.spread)))
            if len(moves) < args.plies:
                continue
            sf.stdin.write("position startpos moves %s\n" % " ".join(moves))
            fen = next(line for line in ask("d", "Checkers") if line.startswith("Fen: "))[5:]
            # Lines that transpose into one position are one opening.
            if " ".join(fen.split()[:4]) in seen:
                continue
            balance = search(moves, args.depth, 1)
            if len(balance) != 1 or abs(next(iter(balance.values()))) > args.within:
                continue
            seen.add(" ".join(fen.split()[:4]))
            out.write(fen + "\n")
    sf.stdin.write("quit\n")
    sf.wait()
    print("%d openings of %d lines tried in %s" % (len(seen), tried, args.out))


if __name__ == "__main__":
    main()
