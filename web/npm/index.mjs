// pocketknight for pages and Node.js: starts the engine's worker and talks UCI to it, a line at a
// time, with typed helpers beside the raw lines: go(limits) and onInfo with the info lines parsed.
//
// In a page the worker is worker.mjs beside this file, started as
// new Worker(new URL('./worker.mjs', import.meta.url), {type: 'module'}), and it reaches the
// engine's module as new URL('./pocketknight.wasm', import.meta.url): the forms vite and webpack
// follow, so that a bundle ships both. For a bundler that follows neither (esbuild), inline.mjs
// (pocketknight/inline) gives the same createEngine with the worker and the module inside it.

const NODE = typeof process === 'object' && process.versions?.node && typeof Worker !== 'function';

// The limits go takes, in the order the words are sent; infinite and ponder are flags.
const LIMITS = ['wtime', 'btime', 'winc', 'binc', 'movestogo', 'movetime', 'depth', 'nodes', 'mate'];

// Returns the URL of a file beside this module, as the module's own URL names it (in a bundle,
// beside the bundle): for the messages of a start that fails.
const beside = (name) => `${import.meta.url}`.replace(/[^/]*$/, name);

// Starts an engine; resolves with it once the engine runs in its worker, or rejects with the
// reason it cannot start (a file that cannot be loaded is named). options: book (true for
// book.txt beside the worker, or its URL or path), stop ('restart' to stop searches by restarting
// the worker even where a SharedArrayBuffer could signal them), workerUrl (where worker.js or
// worker.mjs is served), wasm (the engine's module as bytes or a WebAssembly.Module, instead of
// pocketknight.wasm beside the worker).
export async function createEngine(options = {}) {
  const settings = { report: true };
  if (options.book) settings.book = options.book instanceof URL ? options.book.href : options.book;
  if (options.stop) settings.stop = options.stop;
  if (options.wasm) settings.wasm = options.wasm;
  let worker;
  let where;
  if (NODE) {
    const name = 'node:worker_threads';
    const { Worker: NodeWorker } = await import(/* webpackIgnore: true */ /* @vite-ignore */ name);
    const url = options.workerUrl ?? new URL(beside('worker.js'));
    where = `${url}`;
    worker = new NodeWorker(url instanceof URL ? url : `${url}`);
  } else if (options.workerSource) {
    // An inlined worker (inline.mjs): a classic worker of its source, the module handed to it.
    where = 'the inlined worker';
    worker = new Worker(URL.createObjectURL(new Blob([options.workerSource], { type: 'text/javascript' })));
  } else if (options.workerUrl) {
    where = `${options.workerUrl}`;
    worker = new Worker(options.workerUrl, { type: /\.mjs([?#]|$)/.test(where) ? 'module' : 'classic' });
  } else {
    where = beside('worker.mjs');
    worker = new Worker(new URL('./worker.mjs', import.meta.url), { type: 'module' });
  }
  const engine = new Engine(worker, settings, where);
  try {
    await engine.started;
  } catch (error) {
    engine.terminate();
    throw error;
  }
  return engine;
}

// Returns the fields of a UCI info line: the numbers as numbers, score as {cp} or {mate} (with
// bound 'lower' or 'upper' when the line says so), pv as a list of moves, string as the rest of
// the line; null for a line that is not an info line.
export function parseInfo(line) {
  const words = `${line}`.trim().split(/\s+/);
  if (words[0] !== 'info') return null;
  const info = {};
  const numbers = ['depth', 'seldepth', 'multipv', 'nodes', 'nps', 'time', 'hashfull', 'tbhits', 'currmovenumber'];
  for (let i = 1; i < words.length; i++) {
    const word = words[i];
    if (numbers.includes(word) && i + 1 < words.length) {
      info[word] = Number(words[++i]);
    } else if (word === 'score' && i + 2 < words.length) {
      info.score = { [words[i + 1] === 'mate' ? 'mate' : 'cp']: Number(words[i + 2]) };
      i += 2;
      if (words[i + 1] === 'lowerbound' || words[i + 1] === 'upperbound') info.score.bound = words[++i].slice(0, 5);
    } else if (word === 'currmove' && i + 1 < words.length) {
      info.currmove = words[++i];
    } else if (word === 'pv') {
      info.pv = [];
      while (i + 1 < words.length && words[i + 1] !== 'string') info.pv.push(words[++i]);
    } else if (word === 'string') {
      info.string = words.slice(i + 1).join(' ');
      break;
    }
  }
  return info;
}

// An engine in its worker: send it UCI lines, hear its lines through onLine (and its info lines
// parsed through onInfo), wait for one, or search with go.
export class Engine {
  constructor(worker, settings, where = 'the worker') {
    this.worker = worker;
    this.onLine = null;
    this.onInfo = null;
    this.waiters = [];
    this.searches = []; // one entry per go sent, in order: go()'s, or null for a go sent as a line
    this.ended = false;
    this.failure = null;
    let begin;
    this.started = new Promise((resolve, reject) => {
      begin = { resolve, reject };
    });
    this.started.catch(() => {}); // the caller hears it from createEngine
    const hear = (message) => {
      if (typeof message === 'string') this.hearLine(message);
      else if (message?.started) begin.resolve();
      else if (message?.failed) fail(new Error(message.failed));
    };
    const fail = (error) => {
      if (this.ended) return;
      this.ended = true;
      this.failure = error;
      begin.reject(error);
      for (const waiter of this.waiters.splice(0)) waiter.reject(error);
      for (const search of this.searches.splice(0)) search?.reject(error);
    };
    if (typeof worker.on === 'function') {
      worker.on('message', hear);
      worker.on('error', (error) => fail(new Error(`pocketknight: the worker ${where} failed: ${error.message}`)));
      worker.on('exit', () => fail(new Error('pocketknight: the engine has ended')));
    } else {
      worker.addEventListener('message', (event) => hear(event.data));
      // A worker whose script cannot be loaded gets an error event with no message.
      worker.addEventListener('error', (event) => {
        event.preventDefault?.();
        fail(new Error(event.message ? `pocketknight: ${event.message}` : `pocketknight: cannot start the worker ${where}`));
      });
    }
    worker.postMessage(settings);
  }

  // Takes a line the engine said: onLine, onInfo, the searches and the waiters hear it.
  hearLine(line) {
    if (this.onLine) this.onLine(line);
    if (line.startsWith('info ')) {
      const info = parseInfo(line);
      if (this.onInfo) this.onInfo(info);
      const search = this.searches[0];
      if (search && info.score && (info.multipv ?? 1) === 1) search.info = info;
    } else if (line.startsWith('bestmove')) {
      const search = this.searches.shift();
      const [, move, , ponder] = line.split(/\s+/);
      search?.resolve({ bestmove: move && move !== '0000' ? move : null, ponder: ponder ?? null, info: search.info });
    }
    this.waiters = this.waiters.filter((waiter) => !waiter.test(line) || (waiter.resolve(line), false));
  }

  // Sends one UCI line (uci, isready, setoption ..., position ..., go ..., stop, ponderhit, quit),
  // or several, each ended by a line end.
  send(line) {
    for (const one of `${line}`.split('\n')) if (/^\s*go(\s|$)/.test(one)) this.searches.push(null);
    this.worker.postMessage(`${line}`);
  }

  // Searches the position set: sends go with the limits given (wtime, btime, winc, binc,
  // movestogo, movetime, depth, nodes, mate as numbers; infinite and ponder as true) and resolves
  // with {bestmove, ponder, info} at its bestmove: the move (null when there is none), the reply
  // the engine expects (or null), and the last info line of its search with a score (of the
  // first line), parsed. Rejects when the engine fails or ends first.
  go(limits = {}) {
    const words = ['go'];
    if (limits.ponder) words.push('ponder');
    for (const name of LIMITS) if (limits[name] != null) words.push(name, `${Math.round(limits[name])}`);
    if (limits.infinite) words.push('infinite');
    return new Promise((resolve, reject) => {
      if (this.ended) {
        reject(this.failure ?? new Error('pocketknight: the engine has ended'));
        return;
      }
      this.searches.push({ resolve, reject, info: null });
      this.worker.postMessage(words.join(' '));
    });
  }

  // Resolves with the next line that starts with the given word (a string), matches a RegExp
  // or passes a test function; rejects when the engine cannot start, fails or ends first, or
  // when options.timeout milliseconds pass first.
  waitFor(match, options = {}) {
    const test = typeof match === 'function' ? match
      : match instanceof RegExp ? (line) => match.test(line)
        : (line) => line === match || line.startsWith(`${match} `);
    return new Promise((resolve, reject) => {
      if (this.ended) {
        reject(this.failure ?? new Error('pocketknight: the engine has ended'));
        return;
      }
      const waiter = { test, resolve, reject };
      if (options.timeout != null) {
        const timer = setTimeout(() => {
          this.waiters = this.waiters.filter((other) => other !== waiter);
          reject(new Error(`pocketknight: no line ${match} within ${options.timeout} ms`));
        }, options.timeout);
        waiter.resolve = (line) => (clearTimeout(timer), resolve(line));
        waiter.reject = (error) => (clearTimeout(timer), reject(error));
      }
      this.waiters.push(waiter);
    });
  }

  // Sends quit: the engine ends its search, if any, with bestmove, and then its worker.
  quit() {
    this.send('quit');
  }

  // Ends the worker at once.
  terminate() {
    this.ended = true;
    this.worker.terminate();
  }
}
