#!/usr/bin/env bash
# The page in a real browser: builds the engine in WebAssembly and the site (make web), the native
# console program to compare searches with, then runs web/tests in Debian's chromium, headless,
# driven by playwright-core from npm (pinned in web/tests/package-lock.json at 1.61, the last
# release that runs on Debian 12's Node.js 18). The tests serve the site themselves on a free port
# of 127.0.0.1. Run alone:
#   .ci/steps/65-web.sh            (PK_WEB_SCREENSHOT=path also saves a picture of the page)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# The WebAssembly toolchain, the browser with a font for the page's text, and Node.js with npm.
source "$root/.ci/packages.sh"
install_missing clang lld lld-14 wasi-libc libc++-14-dev-wasm32 libclang-rt-14-dev-wasm32 chromium fonts-dejavu-core
install_node

cd "$root"
make web

# The shared Release build's console and UCI programs: the browser's searches must match theirs.
release_build pocketknight_console pocketknight_uci

cd "$root/web/tests"
npm ci --no-audit --no-fund
PK_BUILD_DIR="$build" PK_SITE_DIR="$root/build-web" npm test
