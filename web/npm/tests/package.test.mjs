// The npm package as a consumer gets it: run from a project that installed the packed tarball,
// in Node.js (worker_threads) and in Debian's chromium (Web Workers), with and without
// cross-origin isolation, which decides how stop reaches a search (by a shared flag, or by
// restarting the engine's worker): each check runs both ways. The engine's lines are compared
// with the native pocketknight-uci's for the same input (PK_NATIVE_UCI), its times left out.
// PK_PLAYWRIGHT names the directory of playwright-core.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { Worker as NodeWorker } from 'node:worker_threads';

import { Engine, createEngine } from 'pocketknight';
import * as scenarios from './scenarios.mjs';
import { findChromium, serve } from './serving.mjs';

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
      const test = typeof match === 'function' ? match
        : match instanceof RegExp ? (line) => match.test(line) : (line) => line.startsWith(match);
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
const MOVE = /^[a-h][1-8][a-h][1-8][nbrq]?$/;
// What the browser's server gives besides the consumer's files: the package's worker with no
// module beside it, and with a page in the module's place (as a server that answers every path
// with the site's page does).
const LONELY = { '/lonely/worker.js': 'node_modules/pocketknight/worker.js',
  '/page-for-all/worker.js': 'node_modules/pocketknight/worker.js', '/page-for-all/pocketknight.wasm': 'page.html' };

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

  test('go infinite from the start position with the book: analysis, no book move', LIMIT, async () => {
    const lines = await run('analysisFromStart', { book: true });
    assert.ok(lines.some((line) => line.startsWith('info depth 4 ')));
    assert.deepEqual(lines.filter((line) => line.includes('book move')), []);
    assert.match(lines[lines.length - 1], BESTMOVE);
  });

  test('after ponderhit the score comes again before bestmove, as natively', LIMIT, async () => {
    const after = await run('ponderhitScores');
    assert.match(after[0], / score mate 1 .* pv a1a8$/);
    assert.deepEqual(comparableLines(after), comparableLines(await nativeRun('ponderhitScores')));
  });

  test('the lines of a ponder search ended at once by ponderhit are all said, as natively', LIMIT, async () => {
    const lines = (await run('ponderhitAtOnce')).filter((line) => !line.startsWith('info depth'));
    assert.equal(lines.filter((line) => line === 'bestmove 0000').length, 2);
    assert.deepEqual(lines.filter((line) => !line.startsWith('bestmove')),
      (await nativeRun('ponderhitAtOnce')).filter((line) => line.startsWith('info string')));
  });

  test('one stop ends both of two go infinite sent before it', LIMIT, async () => {
    assert.equal(await run('twoInfinite'), 2);
  });

  test("a game's level keeps its seed through a stopped search", LIMIT, async () => {
    const said = await run('seedThroughStop');
    assert.equal(said.length, 2);
    assert.match(said[0], /^info string level \d+ Elo \(Skill Level\), seed \d+, drawn for this game$/);
    assert.equal(said[1], said[0]);
  });
}

// The checks of the wrapper's typed helpers: run(name, options) runs a scenario with an Engine.
function checkHelpers(run) {
  test('go(limits) resolves with the move, the reply and the last parsed info; onInfo parses', LIMIT, async () => {
    const { searched, parsed, mate, mated, pondered, stopped, own, timeout } = await run('typedHelpers');
    assert.match(searched.bestmove, MOVE);
    assert.match(searched.ponder, MOVE);
    assert.equal(searched.info.depth, 5);
    assert.equal(typeof searched.info.score.cp, 'number');
    assert.deepEqual(searched.info.pv.slice(0, 2), [searched.bestmove, searched.ponder]);
    assert.ok(searched.info.nodes > 0 && searched.info.time >= 0);
    assert.equal(parsed, 5);
    assert.equal(mate.bestmove, 'a1a8');
    assert.deepEqual(mate.info.score, { mate: 1 });
    assert.deepEqual(mated, { bestmove: null, ponder: null, info: { depth: 0, score: { mate: 0 } } });
    for (const result of [pondered, stopped, own]) assert.match(result.bestmove, MOVE);
    assert.equal(own.info.depth, 1);
    assert.equal(timeout, 'pocketknight: no line nothing like this within 50 ms');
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

describe('in Node.js, stop by the shared flag', () => {
  checkScenarios((name, options = {}) => runInNode(name, options));
  checkHelpers((name, options = {}) => runInNode(name, options));
});
describe('in Node.js, stop by restarting the worker', () => {
  checkScenarios((name, options = {}) => runInNode(name, { ...options, stop: 'restart' }));
  checkHelpers((name, options = {}) => runInNode(name, { ...options, stop: 'restart' }));
});

test('in Node.js, an engine that cannot start rejects with the reason, naming the file', LIMIT, async () => {
  const lonely = fs.mkdtempSync(path.join(here, 'lonely-'));
  try {
    fs.copyFileSync(path.join(here, 'node_modules/pocketknight/worker.js'), path.join(lonely, 'worker.js'));
    const missing = path.join(lonely, 'pocketknight.wasm');
    await assert.rejects(createEngine({ workerUrl: path.join(lonely, 'worker.js') }),
      { message: `pocketknight: cannot load ${missing}: ENOENT` });
    await assert.rejects(createEngine({ workerUrl: path.join(lonely, 'none.js') }), /^Error: pocketknight: the worker .*none\.js failed/);
    // A wait on an engine whose start fails rejects with the same reason.
    const engine = new Engine(new NodeWorker(path.join(lonely, 'worker.js')), { report: true });
    await assert.rejects(engine.waitFor('uciok'), { message: `pocketknight: cannot load ${missing}: ENOENT` });
    engine.terminate();
  } finally {
    fs.rmSync(lonely, { recursive: true, force: true });
  }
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

describe('in chromium', () => {
  let server;
  let browser;
  const pages = {};
  before(async () => {
    const { chromium } = await import(pathToFileURL(path.join(process.env.PK_PLAYWRIGHT, 'index.mjs')).href);
    server = await serve(here, LONELY);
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

  describe('cross-origin isolated: stop by the shared flag', () => {
    checkScenarios(inPage(true));
    checkHelpers(inPage(true));
  });
  describe('not isolated: stop by restarting the worker', () => {
    checkScenarios(inPage(false));
    checkHelpers(inPage(false));
  });

  test('an engine that cannot start rejects with the reason, naming the file', LIMIT, async () => {
    const page = pages[false];
    const origin = `http://127.0.0.1:${server.address().port}`;
    const cases = [
      ['/lonely/worker.js', `pocketknight: cannot load ${origin}/lonely/pocketknight.wasm: 404`],
      ['/nowhere/worker.js', 'pocketknight: cannot start the worker /nowhere/worker.js'],
      ['/page-for-all/worker.js', `pocketknight: ${origin}/page-for-all/pocketknight.wasm is not the engine's module: `],
    ];
    for (const [workerUrl, reason] of cases) {
      const got = await page.evaluate((url) => window.startFailure(url), workerUrl);
      assert.equal(got.created.slice(0, reason.length), reason, workerUrl);
      assert.equal(got.waited.slice(0, reason.length), reason, workerUrl);
    }
    page.errors.length = 0; // the browser's own words for the files it could not load
  });

  test('a Worker of worker.js made by the page itself, classic or module, speaks the same UCI', LIMIT, async () => {
    for (const [isolated, type] of [[true, 'module'], [false, 'classic']]) {
      const lines = await inPage(isolated, type)('analysis');
      assert.deepEqual(comparableLines(lines), comparableLines(await nativeRun('analysis')));
    }
  });
});
