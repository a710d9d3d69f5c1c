// Writes inline-data.mjs for inline.mjs: the worker's source as a string and the engine's module
// in base64. Run by the build: node inline_data.mjs WORKER_JS WASM OUT
import fs from 'node:fs';

const [worker, wasm, out] = process.argv.slice(2);
fs.writeFileSync(out, [
  '// Made by the build (inline_data.mjs) from worker.js and pocketknight.wasm, for inline.mjs.',
  `export const workerSource = ${JSON.stringify(fs.readFileSync(worker, 'utf8'))};`,
  `export const wasmBase64 = '${fs.readFileSync(wasm).toString('base64')}';`,
  '',
].join('\n'));
