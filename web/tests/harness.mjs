// What the browser tests and the measurements share: a static server for the built site, Debian's
// chromium driven by playwright-core, pages that record their console errors, and the native
// console engine run without a book.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = path.resolve(here, '../..');
export const siteDir = process.env.PK_SITE_DIR || path.join(sourceDir, 'build-web');
export const buildDir = process.env.PK_BUILD_DIR || path.join(sourceDir, 'build');
export const STORAGE_KEY = 'pocketknight-game';
const CLOCK_START = Date.parse('2026-01-01T12:00:00Z');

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
