// What the package's browser tests share: a directory served on a free port of 127.0.0.1, and
// Debian's chromium to open it in.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm',
  '.txt': 'text/plain' };

// Serves the files under root, and under /isolated/ the same with the headers that make a page
// cross-origin isolated; aliases maps further paths to files under root. Resolves with the server.
export function serve(root, aliases = {}) {
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const headers = {};
    if (name.startsWith('/isolated/')) {
      name = name.slice('/isolated'.length);
      headers['Cross-Origin-Opener-Policy'] = 'same-origin';
      headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
    }
    const file = path.join(root, aliases[name] ?? name);
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    headers['Content-Type'] = TYPES[path.extname(file)] || 'application/octet-stream';
    response.writeHead(200, headers);
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Returns the chromium to run: CHROMIUM, or the one on PATH by either of its names.
export function findChromium() {
  const found = process.env.CHROMIUM ??
    spawnSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).stdout.trim();
  if (!found) throw new Error('no chromium on PATH');
  return found;
}
