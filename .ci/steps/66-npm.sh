#!/usr/bin/env bash
# The npm package as a web developer gets it: packs it (make npm-pack), installs the tarball into
# a fresh project in a temporary directory, and there runs web/npm/tests in Node.js and in
# Debian's chromium (headless, driven by playwright-core from web/tests' lock file), comparing
# the engine's lines with the native pocketknight-uci's. Then the consumer page of
# web/npm/tests/bundlers, bundled by esbuild, vite and webpack installed from npm at the versions
# its lock file pins, with the tarball and nothing copied by hand, runs in chromium too; TypeScript
# of the same lock checks a consumer against the package's declarations first.
# Run alone: .ci/steps/66-npm.sh
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# The WebAssembly toolchain, the browser, and Node.js with npm.
source "$root/.ci/packages.sh"
install_missing clang lld lld-14 wasi-libc libc++-14-dev-wasm32 libclang-rt-14-dev-wasm32 chromium
install_node

cd "$root"
make npm-pack
tarball=$(ls build-npm/pocketknight-*.tgz)

# The UCI program of the shared Release build, for the lines the package's must match.
release_build pocketknight_uci

(cd "$root/web/tests" && npm ci --no-audit --no-fund)

# The consumer: a project of its own that installs the tarball and nothing else; the bundlers'
# consumer, one that installs its lock file's bundlers and the tarball.
consumer=$(mktemp -d)
bundles=$(mktemp -d)
trap 'rm -rf "$consumer" "$bundles"' EXIT
find web/npm/tests -maxdepth 1 -type f -exec cp {} "$consumer/" \;
cp -r web/npm/tests/bundlers/. "$bundles/"
(cd "$bundles" && npm ci --no-audit --no-fund && npm install --no-audit --no-fund --no-save "$root/$tarball" &&
    ./build.sh)
cd "$consumer"
npm init -y >/dev/null
npm install --no-audit --no-fund "$root/$tarball"
PK_NATIVE_UCI="$build/pocketknight-uci" PK_PLAYWRIGHT="$root/web/tests/node_modules/playwright-core" PK_BUNDLES="$bundles" \
    node --test --test-concurrency=1 package.test.mjs bundles.test.mjs
