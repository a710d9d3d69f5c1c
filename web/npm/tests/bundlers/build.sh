#!/usr/bin/env bash
# Bundles the consumer page with each bundler, as its own documentation has it, into dist/NAME:
# esbuild (the default entry, which it cannot ship whole, and pocketknight/inline), vite and
# webpack; first type-checks types.mts against the package's declarations, with the DOM's types
# (a page's project) and with none. Run in a copy of this folder where npm ci and the package's
# tarball are installed.
set -euo pipefail
node_modules/.bin/tsc -p tsconfig.json
node_modules/.bin/tsc -p tsconfig.json --lib es2022
rm -rf dist
page() { sed "s|./main.js|./$2|" index.html >"dist/$1/index.html"; }
for entry in main main-inline; do
    name=esbuild${entry#main}
    mkdir -p "dist/$name"
    node_modules/.bin/esbuild "$entry.js" --bundle --format=esm --outfile="dist/$name/$entry.js" --log-level=warning
    page "$name" "$entry.js"
done
node_modules/.bin/vite build --outDir dist/vite --base ./ --logLevel warn
mkdir -p dist/webpack
node_modules/.bin/webpack --mode production --entry ./main.js --output-path dist/webpack --output-filename main.js \
    --no-stats
page webpack main.js
