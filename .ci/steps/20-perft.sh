#!/usr/bin/env bash
# The move generator's deep checks: the published perft counts at full depth (the slow test
# label) and a cross-check of pocketknight-perft against chess.js on randomly reached positions.
# chess.js comes from the npm registry, which must be reachable; Node.js and npm from Debian.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/.ci/packages.sh"
install_missing nodejs npm ca-certificates  # Debian's nodejs has no npm; https needs the CA list
build="${PERFT_BUILD_DIR:-$root/build-ci-perft}"  # PERFT_BUILD_DIR: somewhere else to build

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOCKETKNIGHT_WERROR=ON
cmake --build "$build"
ctest --test-dir "$build" -L slow -R Perft --output-on-failure

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
npm install --prefix "$scratch" --no-audit --no-fund --loglevel=error chess.js@1.4.0
node "$root/tools/perft/crosscheck.mjs" --perft "$build/pocketknight-perft" --modules "$scratch"
