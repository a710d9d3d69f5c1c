#!/usr/bin/env python3
"""Writes a balanced opening set as EPD: the first plies of each line of the engine's book,
distinct, replayed by Stockfish into FEN and kept when Stockfish scores them near level.

Usage: make_openings.py BOOK STOCKFISH OUT.epd [--plies 8] [--depth 12] [--within 60]
"""
import argparse
import subprocess


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("book")
    parser.add_argument("stockfish")
    parser.add_argument("out")
    parser.add_argument("--plies", type=int, default=8, help="plies of each book line (default 8)")
    parser.add_argument("--depth", type=int, default=12, help="Stockfish's depth for the balance (default 12)")
    parser.add_argument("--within", type=int, default=60, help="largest |score| kept, centipawns (default 60)")
    args = parser.parse_args()

    lines = []
    with open(args.book) as book:
        for line in book:
            moves = line.split()
            if len(moves) >= args.plies and moves[: args.plies] not in lines:
                lines.append(moves[: args.plies])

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

    ask("uci", "uciok")
    kept = 0
    with open(args.out, "w") as out:
        for moves in lines:
            position = "position startpos moves " + " ".join(moves)
            sf.stdin.write(position + "\n")
            fen = next(l for l in ask("d", "Checkers") if l.startswith("Fen: "))[5:]
            score = None
            for reply in ask(position + "\ngo depth %d" % args.depth, "bestmove"):
                words = reply.split()
                if "score" in words:
                    at = words.index("score")
                    score = (words[at + 1], int(words[at + 2]))
            if score and score[0] == "cp" and abs(score[1]) <= args.within:
                out.write(fen + "\n")
                kept += 1
    sf.stdin.write("quit\n")
    sf.wait()
    print("%d of %d book lines kept in %s" % (kept, len(lines), args.out))


if __name__ == "__main__":
    main()
