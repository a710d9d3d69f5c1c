// pocketknight for pages and Node.js: starts the engine's worker (worker.js beside this file) and
// talks UCI to it, a line at a time.

// Starts an engine; resolves with it once its worker runs. options: book (true for book.txt
// beside the worker, or its URL or path), stop ('restart' to stop searches by restarting the
// worker even where a SharedArrayBuffer could signal them), workerUrl (where worker.js is served).
export async function createEngine(options = {}) {
  const settings = {};
  if (options.book) settings.book = options.book instanceof URL ? options.book.href : options.book;
  if (options.stop) settings.stop = options.stop;
  let worker;
  if (typeof process === 'object' && process.versions?.node && typeof Worker !== 'function') {
    const name = 'node:worker_threads';
    const { Worker: NodeWorker } = await import(/* webpackIgnore: true */ /* @vite-ignore */ name);
    const url = options.workerUrl ?? new URL('./worker.js', import.meta.url);
    worker = new NodeWorker(url instanceof URL ? url : `${url}`);
  } else {
    worker = options.workerUrl ? new Worker(options.workerUrl) : new Worker(new URL('./worker.js', import.meta.url));
  }
  return new Engine(worker, settings);
}

// An engine in its worker: send it UCI lines, hear its lines through onLine or wait for one.
export class Engine {
  constructor(worker, settings) {
    this.worker = worker;
    this.onLine = null;
    this.waiters = [];
    this.ended = false;
    const hear = (line) => {
      if (typeof line !== 'string') return;
      if (this.onLine) this.onLine(line);
      this.waiters = this.waiters.filter((waiter) => !waiter.test(line) || (waiter.resolve(line), false));
    };
    const fail = (error) => {
      this.ended = true;
      for (const waiter of this.waiters.splice(0)) waiter.reject(error);
    };
    if (typeof worker.on === 'function') {
      worker.on('message', hear);
      worker.on('error', fail);
      worker.on('exit', () => fail(new Error('pocketknight: the engine has ended')));
    } else {
      worker.addEventListener('message', (event) => hear(event.data));
      worker.addEventListener('error', (event) => fail(new Error(event.message || 'pocketknight: worker error')));
    }
    worker.postMessage(settings);
  }

  // Sends one UCI line (uci, isready, setoption ..., position ..., go ..., stop, ponderhit, quit).
  send(line) {
    this.worker.postMessage(`${line}`);
  }

  // Resolves with the next line that starts with the given word (a string), matches a RegExp
  // or passes a test function; rejects when the worker fails or ends first.
  waitFor(match) {
    const test = typeof match === 'function' ? match
      : match instanceof RegExp ? (line) => match.test(line)
        : (line) => line === match || line.startsWith(`${match} `);
    return new Promise((resolve, reject) => {
      if (this.ended) reject(new Error('pocketknight: the engine has ended'));
      else this.waiters.push({ test, resolve, reject });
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
