#!/usr/bin/env python3
"""Plays pocketknight-uci against itself on real clocks and reports how it spends them: for each
time control, the games played, the time forfeits, the mean depth of the searched moves, the
mean thinking time of the first move, the least clock left before any move and the mean clock
left at the end. Each side is a process of its own, as in an engine match; the clock is the wall
time from go to bestmove as this driver sees it, and a side whose clock falls below zero loses
on time. Moves are not checked here (the tests and the CI clients check them); a game ends with
bestmove 0000 (mate or stalemate) or after --plies half-moves.

A benchmark, not a test: the figures depend on the machine and its load.

usage: tools/speed/uci_clock.py [--engine build/pocketknight-uci] [--games 4] [--plies 160]
                                [--overhead 30] [--controls 1+0.01,3+0,10+0.1,40/60]
"depth" is the mean depth of every searched move, "depth20" that of the first 20 half-moves of
each game, positions that stay alike whatever the clock. A control is BASE+INC in seconds, or
MOVES/BASE (BASE seconds for every MOVES moves).
"""

import argparse
import os
import statistics
import time

from uci_pipe import UciPipe

# The first half-moves of each game, the same positions whatever the clock, for a depth that
# compares controls and versions.
OPENING_PLIES = 20
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OPENINGS = [
    "startpos",
    "fen r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5",
    "fen rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "fen r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10",
]


class Engine(UciPipe):
    def __init__(self, path, overhead):
        super().__init__(path)
        self.send("uci")
        self.read_until("uciok")
        self.send("setoption name OwnBook value false")
        self.send("setoption name Move Overhead value %d" % overhead)
        self.send("isready")
        self.read_until("readyok")


def parse_control(text):
    """Returns (base ms, increment ms, moves per control or 0) of BASE+INC or MOVES/BASE."""
    if "/" in text:
        moves, base = text.split("/")
        return int(float(base) * 1000), 0, int(moves)
    base, _, inc = text.partition("+")
    return int(float(base) * 1000), int(float(inc or 0) * 1000), 0


def play_game(engines, opening, control, plies):
    """Plays one game; returns its record: depths, first-move times, clocks, forfeit."""
    base, inc, per_control = control
    clock = [float(base), float(base)]
    to_go = [per_control, per_control]
    moves = []
    record = {"depths": [], "opening depths": [], "first": [], "lowest": float(base), "forfeit": False}
    for ply in range(plies):
        side = ply % 2  # white moves first in every opening: 0 is white, 1 black
        engine = engines[side]
        engine.send("position %s%s" % (opening, " moves " + " ".join(moves) if moves else ""))
        go = "go wtime %d btime %d" % (round(clock[0]), round(clock[1]))
        if inc:
            go += " winc %d binc %d" % (inc, inc)
        if per_control:
            go += " movestogo %d" % to_go[side]
        record["lowest"] = min(record["lowest"], clock[side])
        started = time.monotonic()
        engine.send(go)
        lines = engine.read_until("bestmove ")
        spent = (time.monotonic() - started) * 1000.0
        clock[side] -= spent
        if ply < 2:
            record["first"].append(spent)
        depths = [int(l.split()[2]) for l in lines if l.startswith("info depth ") and " score " in l]
        if depths:
            record["depths"].append(depths[-1])
            if ply < OPENING_PLIES:
                record["opening depths"].append(depths[-1])
        if clock[side] < 0:
            record["forfeit"] = True
            break
        clock[side] += inc
        if per_control:
            to_go[side] -= 1
            if to_go[side] == 0:
                clock[side] += base
                to_go[side] = per_control
        move = lines[-1].split()[1]
        if move == "0000":
            break
        moves.append(move)
    record["left"] = clock
    record["plies"] = len(moves)
    return record


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "pocketknight-uci"))
    parser.add_argument("--games", type=int, default=4)
    parser.add_argument("--plies", type=int, default=160)
    parser.add_argument("--overhead", type=int, default=30)
    parser.add_argument("--controls", default="1+0.01,3+0,10+0.1,40/60")
    args = parser.parse_args()

    print("%-9s %5s %8s %6s %8s %11s %12s %13s   (Move Overhead %d ms, at most %d plies)" % (
        "control", "games", "forfeits", "depth", "depth%d" % OPENING_PLIES, "first move", "lowest clock",
        "clock at end", args.overhead, args.plies))
    for text in args.controls.split(","):
        control = parse_control(text)
        engines = [Engine(args.engine, args.overhead), Engine(args.engine, args.overhead)]
        records = [play_game(engines, OPENINGS[g % len(OPENINGS)], control, args.plies) for g in range(args.games)]
        for engine in engines:
            engine.close()
        depths = [d for r in records for d in r["depths"]]
        opening = [d for r in records for d in r["opening depths"]]
        first = [t for r in records for t in r["first"]]
        ends = [c for r in records for c in r["left"]]
        print("%-9s %5d %8d %6.2f %8.2f %8.1f ms %9.0f ms %10.0f ms" % (
            text, len(records), sum(r["forfeit"] for r in records), statistics.mean(depths) if depths else 0,
            statistics.mean(opening) if opening else 0, statistics.mean(first), min(r["lowest"] for r in records), statistics.mean(ends)))


if __name__ == "__main__":
    main()
