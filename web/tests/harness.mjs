// What the browser tests and the measurements share: a static server for the built site, Debian's
// chromium driven by playwright-core, pages that record their console errors, the native console
// and UCI programs run without a book, and a 40-move game.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = path.resolve(here, '../..');
export const siteDir = process.env.PK_SITE_DIR || path.join(sourceDir, 'build-web');
export const buildDir = process.env.PK_BUILD_DIR || path.join(sourceDir, 'build');
export const STORAGE_KEY = 'pocketknight-game';
const CLOCK_START = Date.parse('2026-01-01T12:00:00Z');
// A 40-move game between two of the engine's levels (UCI_Elo 1400), for the review's timings and
// its progress: 1. Nc3 d5 2. d4 Bf5 … 40. Rg4+ Qxg4.
export const FORTY_MOVES = ('b1c3 d7d5 d2d4 c8f5 e2e3 e7e6 f1b5 c7c6 b5a4 b8d7 g1e2 g8f6 e1g1 f8b4 a4b3 b4d6 e2f4 d6f4 ' +
  'e3f4 d7b6 c1e3 f6g4 e3d2 g4h6 a2a4 e8g8 a4a5 b6c4 b3c4 d5c4 d2e3 h6g4 d1e2 d8h4 h2h3 g4e3 f2e3 h4g3 f1f3 g3h4 a1a4 ' +
  'b7b5 a5b6 a7b6 e3e4 a8a4 c3a4 f5g6 a4b6 f8d8 c2c3 f7f6 f3f1 d8f8 e2c4 f8e8 c4c6 h4g3 b6c4 e8e7 e4e5 h7h6 c6d6 g8f7 ' +
  'd6d8 g6d3 c4d6 f7g6 f1f3 g3e1 g1h2 e7a7 f3g3 g6h5 g3d3 e1e2 d3g3 h5h4 g3g4 e2g4').split(' ');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.txt': 'text/plain; charset=utf-8', '.png': 'image/png',
  '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
};

// Serves the site's files as they are on a free port of 127.0.0.1; resolves with {url, close,
// hang}. hang(true) makes it a server on a network that takes connections and never answers
// (one bar of signal, a captive portal): requests are held; hang(false) drops their connections,
// as a network that comes back does, and answers again.
export function serveSite(dir = siteDir) {
  let hanging = false;
  const held = new Set();
  const server = http.createServer((request, response) => {
    if (hanging) {
      held.add(request.socket);
      return;
    }
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(dir, name.endsWith('/') ? `${name}index.html` : name);
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end('not found');
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const close = () => new Promise((done) => {
        server.close(done);
        server.closeAllConnections();
      });
      const hang = (on) => {
        hanging = on;
        if (on) return;
        for (const socket of held) socket.destroy();
        held.clear();
      };
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close, hang });
    });
  });
}

// Serves the site and starts the browser before a test file's tests, and ends both after them
// (before and after: node:test's hooks); returns {site, browser}, set once they are up.
export function sharedBrowser(before, after) {
  const shared = {};
  before(async () => {
    shared.site = await serveSite();
    shared.browser = await launchBrowser();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.site?.close();
  });
  return shared;
}

// Returns the chromium on PATH (or in CHROMIUM).
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).stdout.trim();
    if (found) return found;
  }
  throw new Error('no chromium on PATH');
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: findChromium(),
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

// Opens the page in a fresh context at viewport, with `saved` (a stored game) in its local
// storage before the first load (and a touch screen when hasTouch); resolves once the page is ready. page.errors collects every
// console error and uncaught exception.
export async function openPage(browser, url, viewport, saved = null, { hasTouch = false, colorScheme = 'light', clock = false } = {}) {
  const context = await browser.newContext({ viewport, hasTouch, isMobile: hasTouch, colorScheme });
  // A clock the test controls: it stands still from the first load until the test moves it.
  if (clock) await context.clock.install({ time: CLOCK_START });
  if (saved) {
    await context.addInitScript(([key, value]) => {
      if (sessionStorage.getItem('seeded') === null) {
        localStorage.setItem(key, value);
        sessionStorage.setItem('seeded', '1');
      }
    }, [STORAGE_KEY, JSON.stringify(saved)]);
  }
  const page = await context.newPage();
  page.errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push(message.text());
  });
  page.on('pageerror', (error) => page.errors.push(error.message));
  if (clock) await page.clock.pauseAt(CLOCK_START + 60000);
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]');
  return page;
}

// Runs the native console engine (a copy without a book beside it) on the given moves at depth;
// returns its iterations as [{depth, nodes, score, pv}] and the move it played.
export function nativeSearch(moves, depth) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pk-native-'));
  try {
    for (const file of fs.readdirSync(buildDir)) {
      if (file === 'pocketknight' || file.startsWith('libpocketknight.so')) fs.copyFileSync(path.join(buildDir, file), path.join(dir, file));
    }
    fs.chmodSync(path.join(dir, 'pocketknight'), 0o755);
    const input = [`sd ${depth}`, ...moves, 'on', 'bye', ''].join('\n');
    const output = execFileSync(path.join(dir, 'pocketknight'), { input, encoding: 'utf8', cwd: dir });
    const iterations = [];
    for (const line of output.split('\n')) {
      const m = /^\s*(\d+)\s+(\d+)\s+(-?\d+)\s+(.*)$/.exec(line);
      if (m) iterations.push({ depth: +m[1], nodes: +m[2], score: +m[3], pv: m[4].trim().split(/\s+/) });
    }
    const played = /Computer's move: (\S+)/.exec(output);
    return { iterations, move: played ? played[1] : null, output };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Searches each position of a game (from fen, null for the start) with the native UCI program at
// full strength, without the book, under a node limit alone; resolves with the last finished
// iteration of each as {depth, score, pv}, score as the UCI program says it: {cp} or {mate}.
export async function nativeAnalysis(fen, moves, nodes) {
  const engine = spawn(path.join(buildDir, 'pocketknight-uci'), { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = readline.createInterface({ input: engine.stdout });
  const waiting = [];
  let info = null;
  lines.on('line', (line) => {
    if (/^info depth \d+ .*score/.test(line)) info = line;
    if (line.startsWith('bestmove') || line === 'uciok') waiting.shift()(info);
  });
  const ask = (text) => new Promise((resolve) => {
    waiting.push(resolve);
    engine.stdin.write(`${text}\n`);
  });
  try {
    await ask('uci');
    engine.stdin.write('setoption name OwnBook value false\n');
    const results = [];
    for (let ply = 0; ply <= moves.length; ply++) {
      const played = ply > 0 ? ` moves ${moves.slice(0, ply).join(' ')}` : '';
      engine.stdin.write(`position ${fen ? `fen ${fen}` : 'startpos'}${played}\n`);
      info = null;
      const line = await ask(`go nodes ${nodes}`);
      const m = /depth (\d+) score (cp|mate) (-?\d+) .* pv (.*)$/.exec(line ?? '');
      if (!m) {
        results.push(null); // no search: the game has ended there
        continue;
      }
      results.push({ depth: Number(m[1]), score: { [m[2]]: Number(m[3]) }, pv: m[4].trim().split(/\s+/) });
    }
    return results;
  } finally {
    engine.stdin.end('quit\n');
  }
}

// Searches in the page's own engine module (in the page, not the worker) and returns the same.
export async function browserSearch(page, moves, depth) {
  return page.evaluate(async ([moves, depth]) => {
    const { Engine, compileEngine } = await import('./engine.js');
    const iterations = [];
    const engine = await Engine.create(await compileEngine(), (info) => iterations.push(info));
    for (const move of moves) if (!engine.play(move)) throw new Error(`illegal: ${move}`);
    const started = performance.now();
    const result = engine.search({ depth });
    return { iterations, move: result.move, nodes: result.nodes, ms: performance.now() - started };
  }, [moves, depth]);
}

// Opens the menu, where the settings, the thinking, the position set-up and the PGN are; and closes it.
export async function openMenu(page) {
  if (!(await page.locator('#menu').evaluate((menu) => menu.open))) await page.getByRole('button', { name: 'Menu', exact: true }).click();
}
export async function closeMenu(page) {
  if (await page.locator('#menu').evaluate((menu) => menu.open)) await page.getByRole('button', { name: 'Close the menu' }).click();
}

// Opens the New game sheet, where the side, the strength and the clock are chosen.
export async function openNewGame(page) {
  await openMenu(page);
  await page.getByRole('button', { name: 'New game' }).click();
}

// Returns the engine's thinking, as its region in the menu holds it.
export function thinking(page) {
  return page.locator('#thinking').textContent();
}
