// Searches the page's WebAssembly module in Node.js, for counting the instructions the JavaScript
// engine's code executes per node (docs/performance.md, "In the browser"): the position web/tests/measure.mjs
// searches, to depth 7, `runs` times in fresh instances of one compiled module. A benchmark, not a
// test: it checks nothing but prints each search's nodes and milliseconds.
//   node tools/speed/wasm_search.mjs [runs] [module]     (after make web; defaults 1, build-web)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Engine } from '../../web/site/engine.js';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const runs = Number(process.argv[2] || 1);
const file = process.argv[3] || path.join(root, 'build-web/pocketknight.wasm');
const module = await WebAssembly.compile(fs.readFileSync(file));
for (let run = 0; run < runs; run++) {
  const engine = await Engine.create(module);
  for (const move of ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1b5', 'a7a6']) engine.play(move);
  const started = performance.now();
  const { nodes } = engine.search({ depth: 7 });
  console.log(`depth 7: ${nodes} nodes, ${(performance.now() - started).toFixed(0)} ms`);
}
