// pocketknight with its worker and its engine inside this module, for a bundler that does not
// follow new URL(…, import.meta.url) to ship the files beside it (esbuild): the same createEngine,
// with nothing to copy, for about 140 KB more in the bundle. In Node.js it is index.mjs's.
import { createEngine as createFromFiles } from './index.mjs';
import { wasmBase64, workerSource } from './inline-data.mjs';

export { Engine, parseInfo } from './index.mjs';

let wasm = null;

// Starts an engine as index.mjs's createEngine does, its worker made from the source inside this
// module and given the module's bytes; book: true is book.txt beside the bundle, and a book named
// relative to the page.
export function createEngine(options = {}) {
  if (typeof Worker !== 'function') return createFromFiles(options);
  wasm ??= Uint8Array.from(atob(wasmBase64), (c) => c.charCodeAt(0));
  let book = options.book;
  if (book === true) book = `${import.meta.url}`.replace(/[^/]*$/, 'book.txt');
  else if (typeof book === 'string') book = new URL(book, globalThis.location?.href).href;
  return createFromFiles({ ...options, book, wasm: options.wasm ?? wasm, workerSource });
}
