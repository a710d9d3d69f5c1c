#!/usr/bin/env bash
# The real XBoard GUI: a short match of pocketknight against fairymax in Debian's xboard,
# headless under Xvfb, at a real time control with xboard's claim testing on; then checks of
# the saved PGN and xboard's debug log (tests/gui/xboard_match.py). Run alone:
#   .ci/steps/40-xboard-gui.sh            (the PGN and logs stay in build/xboard-match)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# The GUI, the virtual display (xvfb-run needs xauth, only recommended by xvfb), the opponent,
# and Python for the match driver, when absent (Debian; needs root).
source "$root/.ci/packages.sh"
install_missing xboard xvfb xauth fairymax python3

# The console program of the shared Release build: the match needs nothing else.
release_build pocketknight_console

python3 "$root/tests/gui/xboard_match.py" --engine "$build/pocketknight" --games 2 --time-control 0:20 --increment 1 \
    --out "$build/xboard-match"
