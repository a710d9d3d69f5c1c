#!/usr/bin/env bash
# The npm package as a web developer gets it: packs it (make npm-pack), installs the tarball into
# a fresh project in a temporary directory, and there runs web/npm/tests in Node.js and in
# Debian's chromium (headless, driven by playwright-core from web/tests' lock file), comparing
# the engine's lines with the native pocketknight-uci's. Run alone: .ci/steps/66-npm.sh
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
native="$root/build-ci-npm"

# The WebAssembly toolchain, the browser, Node.js and the certificates npm needs for the registry.
source "$root/.ci/packages.sh"
install_missing clang lld lld-14 wasi-libc libc++-14-dev-wasm32 libclang-rt-14-dev-wasm32 chromium nodejs ca-certificates \
    cmake ninja-build g++
# Some machines' nodejs brings npm with it (and conflicts with Debian's npm package).
if ! command -v npm >/dev/null; then install_missing npm; fi

cd "$root"
make npm-pack
tarball=$(ls build-npm/pocketknight-*.tgz)

# The native UCI program, for the lines the package's must match.
cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOCKETKNIGHT_WERROR=ON -DPOCKETKNIGHT_TESTS=OFF
cmake --build "$native" --target pocketknight_uci

(cd "$root/web/tests" && npm ci --no-audit --no-fund)

# The consumer: a project of its own that installs the tarball and nothing else.
consumer=$(mktemp -d)
trap 'rm -rf "$consumer"' EXIT
cp web/npm/tests/* "$consumer/"
cd "$consumer"
npm init -y >/dev/null
npm install --no-audit --no-fund "$root/$tarball"
PK_NATIVE_UCI="$native/pocketknight-uci" PK_PLAYWRIGHT="$root/web/tests/node_modules/playwright-core" \
    node --test --test-concurrency=1 package.test.mjs
