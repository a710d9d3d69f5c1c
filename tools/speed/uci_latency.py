#!/usr/bin/env python3
"""Measures how promptly pocketknight-uci answers while it searches: the milliseconds from
isready to readyok, from stop to bestmove (go infinite and go ponder), from ponderhit to
bestmove when the budget is already spent, and how far bestmove comes after the end of a
movetime. Prints the median and the worst of each over a number of rounds.

A benchmark, not a test: the figures depend on the machine and its load.

usage: tools/speed/uci_latency.py [--engine build/pocketknight-uci] [--rounds 20]
"""

import argparse
import os
import statistics
import time

from uci_pipe import UciPipe

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
POSITIONS = [
    "startpos",
    "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
]


class Engine(UciPipe):
    def wait_for(self, prefix, limit=30.0):
        """Returns the time.monotonic() at which a line starting with prefix was read."""
        self.read_until(prefix, limit)
        return time.monotonic()


def measure(engine, rounds):
    """Returns each kind of latency as a list of milliseconds."""
    results = {name: [] for name in ("isready while idle", "isready while searching", "stop (go infinite)",
                                     "stop (go ponder)", "ponderhit, budget spent", "after movetime 100")}
    ms = lambda start, end: (end - start) * 1000.0
    for r in range(rounds):
        position = "position " + POSITIONS[r % len(POSITIONS)]
        engine.send(position)

        start = time.monotonic()
        engine.send("isready")
        results["isready while idle"].append(ms(start, engine.wait_for("readyok")))

        engine.send("go infinite")
        engine.wait_for("info depth 4 ")
        start = time.monotonic()
        engine.send("isready")
        results["isready while searching"].append(ms(start, engine.wait_for("readyok")))
        start = time.monotonic()
        engine.send("stop")
        results["stop (go infinite)"].append(ms(start, engine.wait_for("bestmove")))

        engine.send(position)
        engine.send("go ponder wtime 100000 btime 100000")
        engine.wait_for("info depth 4 ")
        start = time.monotonic()
        engine.send("stop")
        results["stop (go ponder)"].append(ms(start, engine.wait_for("bestmove")))

        # Pondering long past a budget of 1 ms (Move Overhead 0, movetime 1): ponderhit ends it.
        engine.send(position)
        engine.send("go ponder movetime 1")
        engine.wait_for("info depth 4 ")
        start = time.monotonic()
        engine.send("ponderhit")
        results["ponderhit, budget spent"].append(ms(start, engine.wait_for("bestmove")) - 1)

        engine.send(position)
        start = time.monotonic()
        engine.send("go movetime 100")
        results["after movetime 100"].append(ms(start, engine.wait_for("bestmove")) - 100)
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "pocketknight-uci"))
    parser.add_argument("--rounds", type=int, default=20)
    args = parser.parse_args()

    engine = Engine(args.engine)
    engine.send("uci")
    engine.wait_for("uciok")
    engine.send("setoption name OwnBook value false")
    engine.send("setoption name Move Overhead value 0")
    results = measure(engine, args.rounds)
    engine.close()

    print("%-26s %10s %10s   (%d rounds, milliseconds)" % ("latency", "median", "worst", args.rounds))
    for name, values in results.items():
        print("%-26s %10.2f %10.2f" % (name, statistics.median(values), max(values)))


if __name__ == "__main__":
    main()
