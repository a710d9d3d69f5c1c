#!/usr/bin/env bash
# The move generator's deep checks: the published perft counts at full depth (the slow test
# label) and a cross-check of pocketknight-perft against chess.js on randomly reached positions.
# chess.js comes from the npm registry, which must be reachable; Node.js and npm, when the machine
# lacks them, from Debian.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${PERFT_BUILD_DIR:-$root/build-ci-perft}"  # PERFT_BUILD_DIR: somewhere else to build

source "$root/.ci/packages.sh"
# Debian's nodejs has no npm, so both are named; a Node.js from elsewhere (NodeSource's package
# carries its own npm and conflicts with Debian's) is used as it is.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    install_missing nodejs npm
fi
install_missing ca-certificates  # npm reaches the registry over https

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOCKETKNIGHT_WERROR=ON
cmake --build "$build"
ctest --test-dir "$build" -L slow -R Perft --output-on-failure

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
npm install --prefix "$scratch" --no-audit --no-fund --loglevel=error chess.js@1.4.0
node "$root/tools/perft/crosscheck.mjs" --perft "$build/pocketknight-perft" --modules "$scratch"
