// The npm package as a consumer gets it: run from a project that installed the packed tarball,
// in Node.js (worker_threads) and in Debian's chromium (Web Workers), with and without
// cross-origin isolation, which decides how stop reaches a search. The engine's lines are
// compared with the native pocketknight-uci's for the same input (PK_NATIVE_UCI), its times left
// out. PK_PLAYWRIGHT names the directory of playwright-core.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { createEngine } from 'pocketknight';
import * as scenarios from './scenarios.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const nativeProgram = process.env.PK_NATIVE_UCI;
const STOP_LIMIT_MS = 100;
// A test that hears no end to a conversation fails here instead of waiting for good.
const LIMIT = { timeout: 120000 };

// The native program as an engine of the scenarios: its output lines, and waits for one.
function startNative() {
  const child = spawn(nativeProgram, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const engine = {
    onLine: null,
    waiters: [],
    send: (line) => child.stdin.write(`${line}\n`),
    waitFor(match) {
      const test = match instanceof RegExp ? (line) => match.test(line) : (line) => line.startsWith(match);
      return new Promise((resolve) => engine.waiters.push({ test, resolve }));
    },
    end: () => new Promise((resolve) => {
      child.once('exit', resolve);
      child.stdin.end('quit\n');
    }),
  };
  createInterface({ input: child.stdout }).on('line', (line) => {
    if (engine.onLine) engine.onLine(line);
    engine.waiters = engine.waiters.filter((waiter) => !waiter.test(line) || (waiter.resolve(line), false));
  });
  return engine;
}

// What the native program says in a scenario.
const native = {};
async function nativeRun(name) {
  if (!native[name]) {
    const engine = startNative();
    native[name] = await scenarios[name](engine);
    await engine.end();
  }
  return native[name];
}

// Lines as compared: without their times, which no two runs share, nor info lines with no score
// (progress that a search prints by the clock), nor the book's path (beside the native program;
// the package's book is the one its worker was given).
const comparable = (line) => line.replace(/ nps \d+ time \d+/, '').replace(/(name BookFile type string default ).*/, '$1');
const comparableLines = (lines) => lines.filter((line) => !/^info depth \d+ (?!score)/.test(line)).map(comparable);
// A bestmove line with a move (and perhaps the reply it expects).
const BESTMOVE = /^bestmove [a-h][1-8][a-h][1-8][nbrq]?( ponder [a-h][1-8][a-h][1-8][nbrq]?)?$/;

// The checks each way of running the package passes: run(name, options) runs a scenario.
function checkScenarios(run) {
  test('a UCI conversation says what the native program says, info lines included', LIMIT, async () => {
    const lines = await run('analysis');
    assert.ok(lines.filter((line) => line.startsWith('info depth')).length >= 13);
    assert.deepEqual(comparableLines(lines), comparableLines(await nativeRun('analysis')));
  });

  test('bad input is answered with the native program\'s info string lines', LIMIT, async () => {
    const lines = await run('badInput');
    assert.ok(lines.filter((line) => line.startsWith('info string')).length >= 8);
    assert.deepEqual(comparableLines(lines), comparableLines(await nativeRun('badInput')));
  });

  test(`stop during go infinite is answered within ${STOP_LIMIT_MS} ms; the engine goes on`, LIMIT, async (t) => {
    const { ms, best, after: next, atOnce } = await run('stopInfinite');
    t.diagnostic(`stop answered in ${ms.toFixed(1)} ms`);
    assert.match(best, BESTMOVE);
    assert.match(atOnce, BESTMOVE);
    assert.ok(ms < STOP_LIMIT_MS, `stop answered after ${ms.toFixed(1)} ms`);
    assert.deepEqual(comparableLines(next), comparableLines((await nativeRun('stopInfinite')).after));
  });

  test('go infinite ended by itself waits for stop, go ponder for ponderhit', LIMIT, async () => {
    const { mate, pondered } = await run('openEnded');
    assert.deepEqual(comparableLines(mate), comparableLines((await nativeRun('openEnded')).mate));
    assert.match(pondered, BESTMOVE);
  });

  test('a clocked game of ten moves each: legal moves, in time', LIMIT, async () => {
    const { moves, clock, complaints } = await run('clockedGame');
    assert.equal(moves.length, 20);
    assert.deepEqual(complaints, []);
    for (const left of clock) assert.ok(left > 0, `a clock ran out: ${clock}`);
  });

  test('with the book, the game opens with book moves', LIMIT, async () => {
    const { moves, bookMoves } = await run('clockedGame', { book: true });
    assert.equal(moves.length, 20);
    assert.ok(bookMoves >= 2, `${bookMoves} book moves`);
  });
}

// Runs a scenario in Node.js with a fresh engine, which is then ended with quit.
async function runInNode(name, options) {
  const engine = await createEngine(options);
  const ended = new Promise((resolve) => engine.worker.once('exit', resolve));
  try {
    return await scenarios[name](engine);
  } finally {
    engine.quit();
    await ended;
  }
}

describe('in Node.js, stop by the shared flag', () => checkScenarios((name, options = {}) => runInNode(name, options)));
describe('in Node.js, stop by restarting the worker', () => {
  checkScenarios((name, options = {}) => runInNode(name, { ...options, stop: 'restart' }));
});

test('in Node.js, quit during a search ends it with bestmove and ends the worker', LIMIT, async () => {
  for (const stop of [undefined, 'restart']) {
    const engine = await createEngine({ stop });
    const ended = new Promise((resolve) => engine.worker.once('exit', resolve));
    engine.send('go infinite');
    await engine.waitFor(/^info depth 4 /);
    const best = engine.waitFor('bestmove');
    engine.quit();
    assert.match(await best, /^bestmove /);
    await ended;
  }
});

// The browser: the consumer's directory served on a free port of 127.0.0.1, under /isolated/
// with the headers that make a page cross-origin isolated.
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm',
  '.txt': 'text/plain' };
function serve() {
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const headers = {};
    if (name.startsWith('/isolated/')) {
      name = name.slice('/isolated'.length);
      headers['Cross-Origin-Opener-Policy'] = 'same-origin';
      headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
    }
    const file = path.join(here, name);
    if (!file.startsWith(here) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    headers['Content-Type'] = TYPES[path.extname(file)] || 'application/octet-stream';
    response.writeHead(200, headers);
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).stdout.trim();
    if (found) return found;
  }
  throw new Error('no chromium on PATH');
}

describe('in chromium', () => {
  let server;
  let browser;
  const pages = {};
  before(async () => {
    const { chromium } = await import(pathToFileURL(path.join(process.env.PK_PLAYWRIGHT, 'index.mjs')).href);
    server = await serve();
    browser = await chromium.launch({ executablePath: findChromium(),
      args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-sync'] });
    for (const isolated of [true, false]) {
      const page = await browser.newPage();
      page.errors = [];
      page.on('pageerror', (error) => page.errors.push(error.message));
      page.on('console', (message) => message.type() === 'error' && page.errors.push(message.text()));
      const prefix = isolated ? '/isolated' : '';
      await page.goto(`http://127.0.0.1:${server.address().port}${prefix}/page.html`);
      await page.waitForFunction(() => window.scenariosReady === true);
      assert.equal(await page.evaluate(() => window.crossOriginIsolated), isolated);
      pages[isolated] = page;
    }
  });
  after(async () => {
    if (browser) await browser.close();
    if (server) {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    }
  });

  // Runs a scenario in a page, through the wrapper or a Worker of worker.js made by hand (raw:
  // its type).
  const inPage = (isolated, raw = null) => async (name, options = {}) => {
    const page = pages[isolated];
    const result = await page.evaluate(([n, o, r]) => window.runScenario(n, o, r), [name, options, raw]);
    assert.deepEqual(page.errors, []);
    return result;
  };

  describe('cross-origin isolated: stop by the shared flag', () => checkScenarios(inPage(true)));
  describe('not isolated: stop by restarting the worker', () => checkScenarios(inPage(false)));

  test('a Worker of worker.js made by the page itself, classic or module, speaks the same UCI', LIMIT, async () => {
    for (const [isolated, type] of [[true, 'module'], [false, 'classic']]) {
      const lines = await inPage(isolated, type)('analysis');
      assert.deepEqual(comparableLines(lines), comparableLines(await nativeRun('analysis')));
    }
  });
});
