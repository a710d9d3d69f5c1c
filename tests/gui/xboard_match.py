#!/usr/bin/env python3
"""Plays a short match in the real xboard, headless under Xvfb, between pocketknight and
fairymax, and checks from xboard's saved PGN and its debug log that the games were sound:

- every game ends with a proper result (1-0, 0-1 or 1/2-1/2);
- no move of pocketknight's was rejected as illegal, and its promotions (e7e8=q) were taken;
- pocketknight answered no move of xboard's with "Error (unknown command)";
- pocketknight never lost on time and made no claim that xboard found false;
- pocketknight never had to stop a game (tellusererror).

The first game starts from the initial position; the second from a short opening that puts a
capture-promotion in front of each side, so that a promotion of ours is always seen.

With --uci the engine is pocketknight-uci, which xboard runs through Debian's polyglot adapter
(-fUCI); the games start from the FEN positions of tests/gui/uci_openings.pgn, and polyglot's
log must show that the engine had no complaint about anything polyglot sent it (no unknown
command or option, no bad position or move) and that every bestmove had the UCI form. With
--ponder as well, both engines ponder (xboard's -ponder): polyglot then sends go ponder on the
reply the engine's bestmove names, and every go ponder must be answered with a bestmove (after
ponderhit, or after stop on a miss) before the next go.
Exit status 0 when every check passes, 1 when one fails, 2 when the match could not run.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ENGINE_NAME = "pocketknight"
MOVE = r"[a-h][1-8][a-h][1-8](?:=?[nbrqNBRQ])?"


def find_program(name, extra_dirs=("/usr/games", "/usr/bin")):
    """Returns the path of a program on PATH or in Debian's games directory, or None."""
    found = shutil.which(name)
    if found:
        return found
    for d in extra_dirs:
        candidate = os.path.join(d, name)
        if os.access(candidate, os.X_OK):
            return candidate
    return None


def run_match(args, out_dir):
    """Runs xboard's match; returns its exit status and the seconds it took."""
    xboard = find_program("xboard")
    xvfb_run = find_program("xvfb-run")
    fairymax = find_program("fairymax")
    missing = [n for n, p in (("xboard", xboard), ("xvfb-run", xvfb_run), ("fairymax", fairymax)) if not p]
    if missing:
        print("missing programs: " + ", ".join(missing) + " (apt-get install xboard xvfb fairymax)")
        sys.exit(2)

    engine = os.path.abspath(args.engine)
    home = os.path.join(out_dir, "home")  # xboard reads and writes its settings here, not in the user's home
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, PATH=os.environ.get("PATH", "") + ":/usr/games")
    uci = []
    if args.uci:
        if not find_program("polyglot"):
            print("missing program: polyglot (apt-get install polyglot)")
            sys.exit(2)
        # xboard's own adapter command, with polyglot's log of both conversations switched on.
        uci = ["-fUCI", "-adapterCommand",
               'polyglot -noini -log true -lf "%s" -ec "%%fcp" -ed "%%fd"' % os.path.join(out_dir, "polyglot.log")]
    command = [
        xvfb_run, "-a", "-s", "-screen 0 1280x1024x24",
        xboard,
        "-fcp", "./" + os.path.basename(engine), "-fd", os.path.dirname(engine), *uci,
        "-scp", "/bin/sh " + os.path.join(HERE, "fairymax_filter.sh") + " " + fairymax, "-sd", out_dir,
        "-mg", str(args.games),
        "-tc", args.time_control, "-inc", str(args.increment),
        "-lgf", os.path.join(HERE, args.openings), "-lgi", "-1",
        "-sgf", os.path.join(out_dir, "match.pgn"),
        "-debug", "-nameOfDebugFile", os.path.join(out_dir, "debug.log"),
        "-testClaims", "true",  # xboard's default, stated: a false claim forfeits the game
        "-adjudicateDrawMoves", "60",  # keeps the run short: an undecided game is a draw after 60 moves
        "-ponder" if args.ponder else "-xponder", "-xexit", "-saveSettingsOnExit", "false",
    ]
    if not args.uci:
        # A protocol-1 engine reads nothing while it thinks: a game that ends on the opponent's claim
        # during its search would leave that search's move and the lines sent meanwhile to the next
        # game. A fresh engine for each game keeps the games apart, as for old engines xboard offers.
        command.append("-xreuse")
    start = time.monotonic()
    with open(os.path.join(out_dir, "xboard.out"), "w") as log:
        # A session of its own, so that a match stopped on time takes xvfb-run's children with it:
        # the X server, xboard and both engines, not xvfb-run's shell alone.
        proc = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, start_new_session=True)
        try:
            rc = proc.wait(timeout=args.timeout)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            rc = "timeout"
    return rc, time.monotonic() - start


def program_lost(log_path):
    """Returns "first" or "second" when xboard lost contact with that engine, else None."""
    if not os.path.exists(log_path):
        return None
    with open(log_path, encoding="latin-1") as f:
        m = re.search(r"(?:Error writing to|Error reading from|Error:) (first|second) chess program", f.read())
    return m.group(1) if m else None


def read_games(pgn_text):
    """Returns the games of a PGN text, each as (tags, movetext)."""
    games = []
    for block in re.split(r"\n(?=\[Event )", pgn_text.strip()):
        tags = dict(re.findall(r'^\[(\w+) "([^"]*)"\]', block, re.M))
        movetext = re.sub(r"^\[.*\]$", "", block, flags=re.M).strip()
        if tags:
            games.append((tags, movetext))
    return games


def check(pgn_path, log_path, games_expected):
    """Returns the list of failed checks, and prints what it found."""
    failures = []
    with open(pgn_path, encoding="latin-1") as f:
        games = read_games(f.read())
    with open(log_path, encoding="latin-1") as f:
        log = f.read().splitlines()

    if len(games) != games_expected:
        failures.append("%d games in the PGN, %d expected" % (len(games), games_expected))

    for number, (tags, movetext) in enumerate(games, 1):
        result = tags.get("Result", "")
        ours = "White" if tags.get("White", "").startswith(ENGINE_NAME) else \
               "Black" if tags.get("Black", "").startswith(ENGINE_NAME) else None
        comments = re.findall(r"\{([^}]*)\}", movetext)
        ending = comments[-1] if comments else ""
        print("game %d: %s - %s  %s  {%s}" % (number, tags.get("White"), tags.get("Black"), result, ending))
        if ours is None:
            failures.append("game %d: %s plays neither side" % (number, ENGINE_NAME))
            continue
        if result not in ("1-0", "0-1", "1/2-1/2"):
            failures.append("game %d: no proper result (%r)" % (number, result))
        lost = result == ("0-1" if ours == "White" else "1-0")
        on_time = re.search(r"(White|Black) wins on time", ending)
        if (on_time and on_time.group(1) != ours) or (lost and re.search(r"on time|time forfeit", ending, re.I)):
            failures.append("game %d: %s lost on time: {%s}" % (number, ENGINE_NAME, ending))
        if lost and re.search(r"false|illegal|invalid|forfeit", ending, re.I):
            failures.append("game %d: %s forfeited: {%s}" % (number, ENGINE_NAME, ending))

    # The conversation with our engine, the "first" program in xboard's log.
    from_us = [l.split("<first : ", 1)[1] for l in log if "<first : " in l]
    to_us = [l.split(">first : ", 1)[1] for l in log if ">first : " in l]
    for line in from_us:
        m = re.match(r"Error \(unknown command\): (\S+)", line)
        if m and re.fullmatch(MOVE, m.group(1)):
            failures.append("a move of xboard's was answered with: " + line)
        if line.startswith("Illegal move") or line.startswith("tellusererror"):
            failures.append("the engine could not play on: " + line)
    for line in log:
        if re.search(r"Illegal move .*(first|%s)|Forfeit due to (illegal|invalid) move" % ENGINE_NAME, line):
            failures.append("xboard rejected a move of ours: " + line)
        if re.search(r"False (draw|win|illegal-move) claim", line) and ENGINE_NAME in line:
            failures.append("xboard found a claim of ours false: " + line)

    # Every promotion we sent must have been taken: xboard passes it on to fairymax as the next move.
    # The console program writes e7e8=q; polyglot passes on the UCI program's e7e8q as it is.
    promotions = 0
    for i, line in enumerate(log):
        m = re.search(r"<first : move (" + MOVE + ")$", line)
        if not m or not re.search(r"[1-8]=?[nbrq]$", m.group(1)):
            continue
        promotions += 1
        sent_on = [l.split(">second: ", 1)[1] for l in log[i + 1:i + 12] if ">second: " in l]
        plain = m.group(1).replace("=", "")
        if plain not in sent_on:
            failures.append("our promotion %s was not passed on to the opponent" % m.group(1))
    if promotions == 0:
        failures.append("no promotion of ours was played, so its form went unchecked")

    print("xboard sent pocketknight %d lines; pocketknight sent %d; %d promotions of ours taken"
          % (len(to_us), len(from_us), promotions))
    first_commands = sorted(set(l.split()[0] for l in to_us if l and not re.fullmatch(MOVE, l.split()[0])))
    print("commands xboard used: " + " ".join(first_commands))
    return failures


def check_uci_log(log_path, ponder):
    """Returns the failed checks of the UCI conversation in polyglot's log, and prints what it found."""
    if not os.path.exists(log_path):
        return ["polyglot wrote no log (%s)" % log_path]
    failures = []
    with open(log_path, encoding="latin-1") as f:
        lines = f.read().splitlines()
    to_engine = [l.split("Adapter->Engine: ", 1)[1] for l in lines if "Adapter->Engine: " in l]
    from_engine = [l.split("Engine->Adapter: ", 1)[1] for l in lines if "Engine->Adapter: " in l]
    for line in from_engine:
        if line.startswith("info string"):
            failures.append("the engine complained about what polyglot sent: " + line)
        uci_move = r"[a-h][1-8][a-h][1-8][nbrq]?"
        if line.startswith("bestmove") and not re.fullmatch(r"bestmove (%s( ponder %s)?|0000)" % (uci_move, uci_move), line):
            failures.append("a bestmove not in UCI form: " + line)
    bestmoves = sum(1 for l in from_engine if l.startswith("bestmove"))
    gos = sum(1 for l in to_engine if l.startswith("go"))
    if bestmoves == 0:
        failures.append("polyglot's log holds no bestmove of the engine")
    if ponder:
        failures += check_pondering(lines)
    print("polyglot sent the engine %d lines (%d go), the engine sent %d (%d bestmove)"
          % (len(to_engine), gos, len(from_engine), bestmoves))
    print("commands polyglot used: " + " ".join(sorted(set(l.split()[0] for l in to_engine if l))))
    return failures


def check_pondering(lines):
    """Returns the failed checks of pondering in polyglot's log: every go answered by one bestmove,
    in order (on a miss polyglot sends stop, position and the next go at once), every go ponder
    answered only after the ponderhit or stop that ends it, go ponder seen, and bestmoves that
    name the reply they expect."""
    failures = []
    pending = []  # the gos not yet answered, oldest first: [text, released]
    counts = {"go ponder": 0, "ponderhit": 0, "stop": 0, "ponder move": 0}
    for line in lines:
        if "Adapter->Engine: " in line:
            sent = line.split("Adapter->Engine: ", 1)[1]
            words = sent.split()
            if words[:1] == ["go"]:
                pondering = "ponder" in words
                counts["go ponder"] += pondering
                pending.append([sent, not pondering])
            elif sent in ("ponderhit", "stop"):
                counts[sent] += 1
                for go in pending:
                    go[1] = True
        elif "Engine->Adapter: " in line:
            said = line.split("Engine->Adapter: ", 1)[1]
            if not said.startswith("bestmove"):
                continue
            counts["ponder move"] += " ponder " in said
            if not pending:
                failures.append("a bestmove no go asked for: " + said)
                continue
            go, released = pending.pop(0)
            if not released:
                failures.append("'%s' came before ponderhit or stop ended '%s'" % (said, go))
    if len(pending) > 1:
        failures.append("%d gos were never answered, the first '%s'" % (len(pending), pending[0][0]))
    if counts["go ponder"] == 0:
        failures.append("polyglot never sent go ponder")
    if counts["ponder move"] == 0:
        failures.append("no bestmove named the reply it expects")
    print("pondering: %(go ponder)d go ponder, %(ponderhit)d ponderhit, %(stop)d stop, "
          "%(ponder move)d bestmove with a ponder move" % counts)
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", required=True, help="the pocketknight console program (with --uci: pocketknight-uci)")
    parser.add_argument("--uci", action="store_true", help="the engine speaks UCI: run it through polyglot")
    parser.add_argument("--ponder", action="store_true", help="with --uci: both engines ponder")
    parser.add_argument("--openings", help="the games' openings, in tests/gui (default: openings.pgn, "
                        "with --uci uci_openings.pgn)")
    parser.add_argument("--games", type=int, default=2)
    parser.add_argument("--time-control", default="0:30", help="minutes[:seconds] per game (xboard's -tc)")
    parser.add_argument("--increment", type=int, default=1, help="seconds added per move (xboard's -inc)")
    parser.add_argument("--timeout", type=int, default=400, help="seconds before the match is stopped")
    parser.add_argument("--attempts", type=int, default=2, help="matches to try when the opponent fails")
    parser.add_argument("--out", help="directory for the PGN and the logs (default: a new temporary one)")
    args = parser.parse_args()
    if args.openings is None:
        args.openings = "uci_openings.pgn" if args.uci else "openings.pgn"

    out_dir = os.path.abspath(args.out) if args.out else tempfile.mkdtemp(prefix="pocketknight-xboard-")
    os.makedirs(out_dir, exist_ok=True)

    # fairymax has been seen to die at the start of a match; a match it spoils is played again.
    for attempt in range(1, args.attempts + 1):
        for name in ("match.pgn", "debug.log", "polyglot.log"):
            if os.path.exists(os.path.join(out_dir, name)):
                os.remove(os.path.join(out_dir, name))  # xboard appends to the game file
        rc, seconds = run_match(args, out_dir)
        print("xboard ran %.0f s, exit status %s; PGN and logs in %s" % (seconds, rc, out_dir))
        lost_program = program_lost(os.path.join(out_dir, "debug.log"))
        if lost_program != "second":
            break
        print("the opponent stopped talking to xboard (attempt %d of %d)" % (attempt, args.attempts))
    pgn, log = os.path.join(out_dir, "match.pgn"), os.path.join(out_dir, "debug.log")
    if lost_program == "first":
        print("FAILED: pocketknight stopped talking to xboard (crashed or closed its output)")
        return 1
    if rc != 0 or lost_program or not os.path.exists(pgn) or not os.path.exists(log):
        print("FAILED: the match did not finish")
        return 2
    failures = check(pgn, log, args.games)
    if args.uci:
        failures += check_uci_log(os.path.join(out_dir, "polyglot.log"), args.ponder)
    for f in failures:
        print("FAILED: " + f)
    if not failures:
        print("all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
