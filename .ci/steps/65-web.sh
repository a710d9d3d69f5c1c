#!/usr/bin/env bash
# The page in a real browser: builds the engine in WebAssembly and the site (make web), the native
# console program to compare searches with, then runs web/tests in Debian's chromium, headless,
# driven by playwright-core from npm (pinned in web/tests/package-lock.json at 1.61, the last
# release that runs on Debian 12's Node.js 18). The tests serve the site themselves on a free port
# of 127.0.0.1. Run alone:
#   .ci/steps/65-web.sh            (PK_WEB_SCREENSHOT=path also saves a picture of the page)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
native="$root/build-ci-web"

# The WebAssembly toolchain, the browser with a font that has the chess glyphs, Node.js, and the
# certificates npm needs to reach the registry over https.
missing=()
for p in clang lld lld-14 wasi-libc libc++-14-dev-wasm32 libclang-rt-14-dev-wasm32 chromium fonts-dejavu-core nodejs \
    ca-certificates; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
# Some machines' nodejs brings npm with it (and conflicts with Debian's npm package).
if ! command -v npm >/dev/null; then missing+=(npm); fi
if ((${#missing[@]} > 0)); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi

cd "$root"
make web

# The console program only, for the searches the browser's must match.
cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOCKETKNIGHT_WERROR=ON -DPOCKETKNIGHT_TESTS=OFF
cmake --build "$native" --target pocketknight_console

cd "$root/web/tests"
npm ci --no-audit --no-fund
PK_BUILD_DIR="$native" PK_SITE_DIR="$root/build-web" npm test
