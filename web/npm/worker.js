// pocketknight's UCI engine in a worker: post it UCI lines as strings, and it posts back, one
// string a line, what the native pocketknight-uci prints. A Web Worker (classic or module) or a
// Node.js worker thread; the same file runs as both.
//
// The worker is two. This one, the front, always reads its messages; the engine (the UCI front
// end in pocketknight.wasm) runs in a second worker of the same file, the core, and reads no
// messages while it searches. The front hands lines on in one of two ways:
//  - flag: through a SharedArrayBuffer that the core reads at every clock poll of a search,
//    as the native program's input thread does; stop, isready and ponderhit are answered by the
//    engine itself. Needs SharedArrayBuffer: Node.js, or a page that is cross-origin isolated.
//  - restart: by postMessage, one line at a time, holding back what arrives during a search.
//    The front itself answers isready during a search; stop (and quit) end the core and are
//    answered with the best move of the last finished iteration, and a new core is given the
//    options and the position again; ponderhit starts the search again without ponder.
// One optional object may come before the first line: {book: true} loads book.txt beside this
// file (or {book: 'url or path'}), {stop: 'restart'} takes the second way where the first is open.
/* eslint-env worker, node */
(function pocketknightWorker() {
  'use strict';

  // Node.js or a browser: how this worker hears and posts, finds its files and starts its core.
  const node = typeof process === 'object' && process.versions != null && process.versions.node != null &&
    typeof require === 'function';
  const threads = node ? require('node:worker_threads') : null;
  const role = node ? (threads.workerData && threads.workerData.pocketknightCore ? 'core' : 'front')
    : (self.location.hash === '#pocketknight-core' ? 'core' : 'front');

  // Posts a message to whoever started this worker.
  const post = node ? (message) => threads.parentPort.postMessage(message) : (message) => self.postMessage(message);

  // Calls hear(data) for each message to this worker.
  const listen = node ? (hear) => threads.parentPort.on('message', hear)
    : (hear) => self.addEventListener('message', (event) => hear(event.data));

  // Ends this worker.
  const close = node ? () => process.exit(0) : () => self.close();

  // Resolves with the bytes (or the text) of a file named relative to this worker.
  async function load(name, asText) {
    if (node) {
      const fs = require('node:fs');
      const path = require('node:path');
      const file = name.startsWith('file:') ? require('node:url').fileURLToPath(name) : path.resolve(__dirname, name);
      return fs.promises.readFile(file, asText ? 'utf8' : undefined).catch((error) => {
        throw new Error(`pocketknight: cannot load ${file}: ${error.code}`);
      });
    }
    const url = new URL(name, self.location.href);
    const response = await fetch(url);
    if (!response.ok) throw new Error(`pocketknight: cannot load ${url}: ${response.status}`);
    return asText ? response.text() : response.arrayBuffer();
  }

  // Starts a core worker; returns {post, listen, end}.
  function startCore() {
    if (node) {
      const worker = new threads.Worker(__filename, { workerData: { pocketknightCore: true } });
      return {
        post: (message) => worker.postMessage(message),
        listen: (hear) => worker.on('message', hear),
        end: () => worker.terminate(),
      };
    }
    const url = new URL(self.location.href);
    url.hash = 'pocketknight-core';
    const worker = new Worker(url.href, { name: 'pocketknight-core' });
    return {
      post: (message) => worker.postMessage(message),
      listen: (hear) => worker.addEventListener('message', (event) => hear(event.data)),
      end: () => worker.terminate(),
    };
  }

  const encoder = new TextEncoder();

  // The lines from the front to the core in a SharedArrayBuffer: two counters of bytes written
  // and read, then a ring of RING_BYTES. The front writes whole lines; the core takes what is there.
  const RING_BYTES = 1 << 20;

  // Returns the ring of a shared buffer (made here when none is given) with write(line) and
  // read(block) -> lines.
  function ring(shared = new SharedArrayBuffer(8 + RING_BYTES)) {
    const counters = new Int32Array(shared, 0, 2);
    const bytes = new Uint8Array(shared, 8);
    const decoder = new TextDecoder();
    let partial = '';
    return {
      shared,
      // Writes a line and its line end; a line longer than the ring is cut to fit it.
      write(line) {
        const text = encoder.encode(line);
        const data = new Uint8Array(Math.min(text.length, RING_BYTES - 1) + 1);
        data.set(text.subarray(0, data.length - 1));
        data[data.length - 1] = 10; // the line end
        let done = 0;
        while (done < data.length) {
          const written = Atomics.load(counters, 0);
          const read = Atomics.load(counters, 1);
          const free = RING_BYTES - ((written - read) | 0);
          if (free === 0) {
            Atomics.wait(counters, 1, read);
            continue;
          }
          const n = Math.min(free, data.length - done, RING_BYTES - (written >>> 0) % RING_BYTES);
          bytes.set(data.subarray(done, done + n), (written >>> 0) % RING_BYTES);
          done += n;
          Atomics.store(counters, 0, (written + n) | 0);
          Atomics.notify(counters, 0);
        }
      },
      // Returns the whole lines written since the last read; waits for one when block is set.
      read(block) {
        const lines = [];
        while (lines.length === 0) {
          const written = Atomics.load(counters, 0);
          let read = Atomics.load(counters, 1);
          if (written === read) {
            if (!block) break;
            Atomics.wait(counters, 0, written);
            continue;
          }
          while (read !== written) {
            const start = (read >>> 0) % RING_BYTES;
            const n = Math.min((written - read) | 0, RING_BYTES - start);
            partial += decoder.decode(bytes.slice(start, start + n), { stream: true });
            read = (read + n) | 0;
          }
          Atomics.store(counters, 1, read);
          Atomics.notify(counters, 1);
          const parts = partial.split('\n');
          partial = parts.pop();
          lines.push(...parts);
          if (!block) break;
        }
        return lines;
      },
    };
  }

  // The core: the UCI front end in WebAssembly. Its first message is {module, ring, book}: the
  // compiled module, the shared buffer of the flag way (null for the restart way) and the book's
  // text (or null). It posts each line of output as a string, and {quit: true} after quit.
  function runCore() {
    const UCI_QUEUED = 1;
    let exports = null;
    let lines = null; // the ring, in the flag way
    const queue = []; // lines accepted and waiting for uci_execute_line
    let accepting = false;
    let outputText = '';

    // Hands a line to uci_accept_line, as the native input thread does; queues it when asked to.
    function accept(line) {
      accepting = true;
      writeLine(exports.uci_accept_buffer(), line);
      if (exports.uci_accept_line() === UCI_QUEUED) queue.push(line);
      accepting = false;
    }

    // Accepts the lines that have arrived (the flag way); block: wait for at least one.
    function acceptArrived(block) {
      if (lines === null || accepting) return;
      for (const line of lines.read(block)) accept(line);
    }

    // Carries out the queued lines in order; returns false after quit.
    function executeQueued() {
      while (queue.length > 0) {
        writeLine(exports.uci_execute_buffer(), queue.shift());
        if (exports.uci_execute_line() === 0) {
          post({ quit: true });
          return false;
        }
      }
      return true;
    }

    // Writes text, NUL-terminated and cut to fit, into a line buffer of the module.
    function writeLine(address, text) {
      const capacity = exports.uci_line_capacity();
      const target = new Uint8Array(exports.memory.buffer, address, capacity);
      const { written } = encoder.encodeInto(text, target.subarray(0, capacity - 1));
      target[written] = 0;
    }

    const decoder = new TextDecoder();
    const imports = {
      pocketknight: {
        // One printed piece: complete lines are posted.
        output(address, length) {
          outputText += decoder.decode(new Uint8Array(exports.memory.buffer, address, length));
          const parts = outputText.split('\n');
          outputText = parts.pop();
          for (const line of parts) post(line);
        },
        // An open-ended search has ended by itself: wait for its stop (flag), or let the front
        // hold its bestmove back (restart).
        wait() {
          if (lines === null) {
            post({ held: true });
            return;
          }
          while (!exports.uci_released()) acceptArrived(true);
        },
      },
      wasi_snapshot_preview1: {
        // The clock, polled every 256 nodes of a search: also where the lines that came in are taken.
        clock_time_get(id, _precision, out) {
          const ms = id === 0 ? Date.now() : performance.now();
          new DataView(exports.memory.buffer).setBigUint64(out, BigInt(Math.round(ms * 1e6)), true);
          acceptArrived(false);
          return 0;
        },
        fd_write: () => 8, // EBADF: the module prints through output only
        fd_close: () => 0,
        fd_seek: () => 70, // ESPIPE
      },
    };

    let started = null;
    const early = [];
    listen((message) => {
      if (started === null) {
        started = start(message);
      } else if (exports === null) {
        early.push(message);
      } else {
        take(message);
      }
    });

    // Carries out a line that came by postMessage (the restart way).
    function take(line) {
      accept(line);
      if (!executeQueued()) close();
    }

    // Makes the engine from the first message and starts the conversation; in the flag way it
    // then reads the ring for good.
    async function start({ module, ring: shared, book }) {
      const instance = await WebAssembly.instantiate(module, imports);
      exports = instance.exports;
      exports._initialize();
      if (book) {
        const text = encoder.encode(book);
        if (text.length <= exports.uci_book_capacity()) {
          new Uint8Array(exports.memory.buffer, exports.uci_book_buffer(), text.length).set(text);
          exports.uci_set_book(text.length);
        }
      }
      exports.uci_start();
      if (!shared) {
        for (const line of early.splice(0)) take(line);
        return;
      }
      // The flag way: this worker reads the ring from now on, as the native program's engine
      // thread does its queue, and never returns to its event loop.
      lines = ring(shared);
      for (;;) {
        if (!executeQueued()) return;
        acceptArrived(true);
      }
    }
  }

  // The front: reads the page's lines and hands them to the core.
  function runFront() {
    const wasm = load('pocketknight.wasm').then((bytes) => WebAssembly.compile(bytes));
    wasm.catch(() => {}); // reported when the first message needs it
    let settings = null; // {module, book, flag}, once set up
    let setup = null;
    const waiting = []; // the page's messages before the set-up is done

    // The page's messages, in order: an optional settings object first, then UCI lines.
    listen((message) => {
      if (setup === null) {
        setup = prepare(typeof message === 'object' && message !== null ? message : {}).then(
          () => {
            for (const line of waiting.splice(0)) fromPage(line);
          },
          (error) => post(`info string pocketknight cannot start: ${error.message}`),
        );
        if (typeof message === 'object' && message !== null) return;
      }
      if (typeof message !== 'string') return;
      // A message may hold several lines, each with its line end, as a program's input does.
      const lines = message.split('\n');
      if (lines.length > 1 && lines[lines.length - 1] === '') lines.pop();
      for (const line of lines) {
        const text = line.endsWith('\r') ? line.slice(0, -1) : line;
        if (settings === null) waiting.push(text);
        else fromPage(text);
      }
    });

    // Loads the module and the book the settings ask for, and starts the core the first way
    // where it is open, else the second. A book that cannot be loaded is reported and left out.
    async function prepare(options) {
      const module = await wasm;
      let book = null;
      if (options.book) {
        book = await load(options.book === true ? 'book.txt' : `${options.book}`, true).catch((error) => {
          post(`info string ${error.message}`);
          return null;
        });
      }
      const flag = options.stop !== 'restart' && typeof SharedArrayBuffer === 'function' &&
        (node || self.crossOriginIsolated === true);
      settings = { module, book, flag };
      fromPage = flag ? startFlagWay(settings) : startRestartWay(settings);
    }

    // Takes a line from the page: set by prepare for the way it chose.
    let fromPage = null;
  }

  // Ends the core and this worker.
  function finish(core) {
    core.end();
    close();
  }

  // Starts a core of the flag way; returns what takes a line from the page.
  function startFlagWay({ module, book }) {
    const lines = ring();
    const core = startCore();
    core.listen((message) => {
      if (typeof message === 'string') post(message);
      else if (message.quit) finish(core);
    });
    core.post({ module, ring: lines.shared, book });
    return (line) => lines.write(line);
  }

  // Starts a core of the restart way; returns what takes a line from the page.
  function startRestartWay(settings) {
    let core = null; // the core of the moment
    // The restart way: what the core knows, to tell a new one; the search; the held-back lines.
    const options = []; // every setoption line, in order
    let position = null; // the last position or ucinewgame line
    // While a go is unanswered: its line, the first move of the last finished iteration, whether
    // a stop waits for one, whether the core holds its move back and the bestmove line held.
    let search = null;
    const held = []; // lines that came during the search
    let replaying = false; // a new core's output is dropped until its readyok
    // The engine reports a missing book once for each BookFile set: a new core is not to again.
    let bookReported = false;

    // Starts a core of the restart way; with replay, tells it the options and the position.
    function restartCore(replay) {
      if (core !== null) core.end();
      const started = startCore();
      core = started;
      // Messages still on their way from an ended core are dropped.
      started.listen((message) => {
        if (core === started) fromCore(message);
      });
      core.post({ module: settings.module, ring: null, book: settings.book });
      if (!replay) return;
      replaying = true;
      for (const line of options) core.post(line);
      if (position !== null) core.post(position);
      core.post('isready');
    }

    // Returns the first word of a line.
    const firstWord = (line) => line.trim().split(/\s+/, 1)[0];

    // Takes a line from the page in the restart way.
    function restartFromPage(line) {
      if (search === null) {
        forward(line);
        return;
      }
      const word = firstWord(line);
      if (word === 'isready') {
        post('readyok');
      } else if (word === 'stop' || word === 'quit') {
        if (word === 'quit') held.push(line);
        stopSearch();
      } else if (word === 'ponderhit') {
        if (search.heldLine !== null) {
          answer(search.heldLine);
        } else if (/(^|\s)ponder(\s|$)/.test(search.go)) {
          // The search starts again with the budget from now, as natively a ponderhit starts the clock.
          search.go = search.go.replace(/(^|\s)ponder(?=\s|$)/, '');
          search.move = search.reply = null;
          restartCore(true);
          core.post(search.go);
        }
      } else {
        held.push(line);
      }
    }

    // Sends a line to the core, noting what a new core would have to be told.
    function forward(line) {
      const word = firstWord(line);
      if (word === 'setoption') options.push(line);
      if (word === 'setoption' && /^\s*setoption\s+name\s+bookfile(\s|$)/i.test(line)) bookReported = false;
      if (word === 'position' || word === 'ucinewgame') position = line;
      if (word === 'go') {
        search = { go: line, move: null, reply: null, stopWanted: false, heldLine: null, holding: false };
      }
      core.post(line);
    }

    // Answers stop: the held bestmove, else the last finished iteration's move from a new core,
    // else (no iteration finished yet) at the first one.
    function stopSearch() {
      if (search.heldLine !== null) {
        answer(search.heldLine);
      } else if (search.move !== null) {
        const move = search.reply === null ? search.move : `${search.move} ponder ${search.reply}`;
        restartCore(true);
        answer(`bestmove ${move}`);
      } else {
        search.stopWanted = true;
      }
    }

    // Posts the search's bestmove line, then carries on with the lines held back meanwhile.
    function answer(line) {
      search = null;
      post(line);
      while (search === null && held.length > 0) {
        const next = held.shift();
        if (firstWord(next) === 'quit') {
          finish(core);
          return;
        }
        forward(next);
      }
    }

    // Takes a message of the core in the restart way: a line of output, {held} or {quit}.
    function fromCore(message) {
      if (typeof message !== 'string') {
        if (message.quit) finish(core);
        else if (message.held && search !== null) search.holding = true;
        return;
      }
      if (replaying) {
        if (message === 'readyok') replaying = false;
        return;
      }
      if (message.startsWith('info string no opening book')) {
        if (bookReported) return;
        bookReported = true;
      }
      if (search !== null && message.startsWith('bestmove')) {
        if (search.holding && !search.stopWanted) search.heldLine = message;
        else answer(message);
        return;
      }
      post(message);
      if (search === null || !message.startsWith('info ') || message.startsWith('info string')) return;
      // The best line's first move: the line of an iteration, the first of several lines.
      const pv = / pv (\S+)(?: ([a-h][1-8][a-h][1-8][qrbn]?)(?= |$))?/.exec(message);
      if (pv === null || / multipv (?!1 )/.test(message)) return;
      search.move = pv[1];
      search.reply = pv[2] ?? null; // the reply the line expects, for bestmove's ponder
      if (search.stopWanted) stopSearch();
    }

    restartCore(false);
    return restartFromPage;
  }

  if (role === 'core') runCore();
  else runFront();
})();
