#!/usr/bin/env bash
# The move generator's deep checks: the perft table's counts at full depth (the slow test label)
# and a cross-check of pocketknight-perft against chess.js on randomly reached positions.
# chess.js comes from the npm registry, which must be reachable; Node.js and npm, when the machine
# lacks them, from Debian.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

source "$root/.ci/packages.sh"
install_node

# The shared Release build, with its tests.
release_build -DPOCKETKNIGHT_TESTS=ON pocketknight_perft_tool board_slow_tests
ctest --test-dir "$build" -L slow -R Perft --no-tests=error --output-on-failure

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
npm install --prefix "$scratch" --no-audit --no-fund --loglevel=error chess.js@1.4.0
node "$root/tools/perft/crosscheck.mjs" --perft "$build/pocketknight-perft" --modules "$scratch"
