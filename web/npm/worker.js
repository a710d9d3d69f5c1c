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
//    options, the position and the game's seed again; ponderhit starts the search again without
//    ponder.
// One optional object may come before the first line: {book: true} loads book.txt beside this
// file (or {book: 'url or path'}), {stop: 'restart'} takes the second way where the first is open,
// {wasm: bytes or module} gives the engine's module instead of pocketknight.wasm beside this file,
// and {report: true} has the front post {started: true} once the engine runs, or {failed: reason}
// in place of its info string when it cannot start.
//
// The file runs as a classic worker, a module worker and a Node.js worker thread. The package's
// worker.mjs is this file after one line that names the module the way bundlers see it,
// new URL('./pocketknight.wasm', import.meta.url), as pocketknightWasmUrl.
/* eslint-env worker, node */
/* global pocketknightWasmUrl */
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

  // Whether this browser worker is a module worker, where importScripts throws: the core it starts
  // must be of the same kind, the file being one (a bundler may have made either of it).
  function isModuleWorker() {
    try {
      importScripts();
      return false;
    } catch {
      return true;
    }
  }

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
    const worker = new Worker(url.href, { name: 'pocketknight-core', type: coreType });
    return {
      post: (message) => worker.postMessage(message),
      listen: (hear) => worker.addEventListener('message', (event) => hear(event.data)),
      end: () => worker.terminate(),
    };
  }

  // The kind of worker a browser core is started as: that of this front.
  const coreType = node || role === 'core' ? 'classic' : isModuleWorker() ? 'module' : 'classic';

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
  // text (or null). It posts {up: true} once it runs (or {failed: reason}), each line of output
  // as a string, and {quit: true} after quit. In the restart way it also posts {searching: true}
  // as the search of a go begins and {seed} with the game's seed as it starts and after each
  // ucinewgame, and takes {seed} (the game's seed, set) and {lines} (lines accepted together, then
  // carried out) besides single lines.
  function runCore() {
    const UCI_QUEUED = 1;
    let exports = null;
    let lines = null; // the ring, in the flag way
    const queue = []; // lines accepted and waiting for uci_execute_line
    let accepting = false;
    let outputText = '';
    // In the restart way, what the core says goes out in batches, at each clock poll and when it
    // waits, begins a search or has carried out a line: a search's last lines and its {held} then
    // reach the front together, and never with a line of the page between them.
    let batch = [];

    // Says a line or a message to the front: now in the flag way, with the next batch else.
    function emit(message) {
      if (lines === null) batch.push(message);
      else post(message);
    }

    // Sends the batch said since the last.
    function flush() {
      if (batch.length === 0) return;
      post({ batch });
      batch = [];
    }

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
        const line = queue.shift();
        writeLine(exports.uci_execute_buffer(), line);
        if (exports.uci_execute_line() === 0) {
          flush();
          post({ quit: true });
          return false;
        }
        if (lines === null && /^\s*ucinewgame(\s|$)/.test(line)) emit({ seed: exports.uci_get_game_seed() });
        flush();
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
          for (const line of parts) emit(line);
        },
        // An open-ended search has ended by itself: wait for its stop (flag), or let the front
        // hold its bestmove back (restart).
        wait() {
          if (lines === null) {
            emit({ held: true });
            flush();
            return;
          }
          while (!exports.uci_released()) acceptArrived(true);
        },
        // The search of a go begins: the front of the restart way may end this core from now on
        // without losing a line.
        searching() {
          if (lines === null) {
            emit({ searching: true });
            flush();
          }
        },
      },
      wasi_snapshot_preview1: {
        // The clock, polled every 256 nodes of a search: also where the lines that came in are taken.
        clock_time_get(id, _precision, out) {
          const ms = id === 0 ? Date.now() : performance.now();
          new DataView(exports.memory.buffer).setBigUint64(out, BigInt(Math.round(ms * 1e6)), true);
          acceptArrived(false);
          flush();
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

    // Carries out what came by postMessage (the restart way): a line, lines accepted together
    // (as a native input reader takes lines that arrive at once) or the game's seed.
    function take(message) {
      if (typeof message === 'object' && message !== null && message.seed) {
        exports.uci_put_game_seed(message.seed);
        return;
      }
      for (const line of Array.isArray(message?.lines) ? message.lines : [message]) accept(line);
      if (!executeQueued()) close();
    }

    // Makes the engine from the first message and starts the conversation; in the flag way it
    // then reads the ring for good.
    async function start(settings) {
      try {
        await begin(settings);
      } catch (error) {
        post({ failed: `pocketknight: the engine cannot start: ${error.message}` });
      }
    }

    // Instantiates the module, gives it the book and starts the conversation, for start.
    async function begin({ module, ring: shared, book }) {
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
      flush(); // what the start said
      post({ up: true });
      if (!shared) {
        post({ seed: exports.uci_get_game_seed() });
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
    let settings = null; // {module, book, flag}, once set up
    let setup = null;
    let report = false; // post {started} or {failed}, as the package's wrapper asks
    const waiting = []; // the page's messages before the set-up is done

    // The page's messages, in order: an optional settings object first, then UCI lines.
    listen((message) => {
      if (setup === null) {
        const options = typeof message === 'object' && message !== null ? message : {};
        report = options.report === true;
        setup = prepare(options).then(
          () => {
            for (const line of waiting.splice(0)) fromPage(line);
          },
          (error) => fail(error.message),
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

    // Says why the engine cannot start: to the wrapper as {failed}, to a page of its own as the
    // info string it can read.
    function fail(reason) {
      post(report ? { failed: reason } : `info string ${reason}`);
    }

    // Returns the engine's compiled module: the bytes or module the settings give, else the file
    // beside this worker (the one a bundler emitted, in the ES module build).
    async function compile(options) {
      if (options.wasm instanceof WebAssembly.Module) return options.wasm;
      if (options.wasm) return WebAssembly.compile(options.wasm);
      const where = typeof pocketknightWasmUrl !== 'undefined' ? pocketknightWasmUrl.href : 'pocketknight.wasm';
      const bytes = await load(where);
      try {
        return await WebAssembly.compile(bytes);
      } catch (error) {
        const url = node ? where : new URL(where, self.location.href).href;
        throw new Error(`pocketknight: ${url} is not the engine's module: ${error.message}`);
      }
    }

    // Loads the module and the book the settings ask for, and starts the core the first way
    // where it is open, else the second. A book that cannot be loaded is reported and left out.
    async function prepare(options) {
      const module = await compile(options);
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
      // Once the first core runs: the wrapper hears so, or why not.
      const up = (message) => {
        if (message.up && report) post({ started: true });
        else if (message.failed) fail(message.failed);
        up.done = true;
      };
      fromPage = flag ? startFlagWay(settings, up) : startRestartWay(settings, up);
    }

    // Takes a line from the page: set by prepare for the way it chose.
    let fromPage = null;
  }

  // Ends the core and this worker.
  function finish(core) {
    core.end();
    close();
  }

  // Starts a core of the flag way, telling up of its start; returns what takes a line from the page.
  function startFlagWay({ module, book }, up) {
    const lines = ring();
    const core = startCore();
    core.listen((message) => {
      for (const item of Array.isArray(message?.batch) ? message.batch : [message]) {
        if (typeof item === 'string') post(item);
        else if (item.quit) finish(core);
        else if (item.up || item.failed) up(item);
      }
    });
    core.post({ module, ring: lines.shared, book });
    return (line) => lines.write(line);
  }

  // Starts a core of the restart way, telling up of the first core's start; returns what takes a
  // line from the page.
  function startRestartWay(settings, up) {
    let core = null; // the core of the moment
    // What the core knows, to tell a new one: every setoption line in order, the last position
    // line, whether a ucinewgame came after it (a refused position stays refused across it), and
    // the game's seed, which a level plays by.
    const options = [];
    let position = null;
    let newGame = false;
    let seed = 0;
    // While a go is unanswered: its line, whether it ponders, the first move and the reply of the
    // last finished iteration, the score lines of the latest iteration, whether a stop waits for
    // one, whether its search has begun, whether a ponderhit waits for that, whether the core
    // holds its move back (an open-ended search that ended by itself) with the lines it said since,
    // and what releases them ('stop' or 'ponderhit').
    let search = null;
    // Lines that came during the search: {line, stopped}, stopped for a go that a stop read after
    // it ends at once, as natively a stop ends every go read before it.
    const held = [];
    // A new core's output is dropped up to its readyok (dropping 'readyok'), or up to the start of
    // the search it was given again (dropping 'search'), which the first core said before it.
    let dropping = null;
    // The engine reports a missing book once for each BookFile set: a new core is not to again.
    let bookReported = false;

    // Starts a core of the restart way; with replay, tells it the options, the position and the
    // seed, then the go given (or isready).
    function restartCore(replay, go = null) {
      if (core !== null) core.end();
      const started = startCore();
      core = started;
      // Messages still on their way from an ended core are dropped.
      started.listen((message) => {
        for (const item of Array.isArray(message?.batch) ? message.batch : [message]) if (core === started) fromCore(item);
      });
      core.post({ module: settings.module, ring: null, book: settings.book });
      if (!replay) return;
      dropping = go === null ? 'readyok' : 'search';
      for (const line of options) core.post(line);
      if (position !== null) core.post(position);
      if (newGame) core.post('ucinewgame');
      if (seed) core.post({ seed });
      core.post(go ?? 'isready');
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
        for (const next of held) if (firstWord(next.line) === 'go') next.stopped = true;
        if (word === 'quit') held.push({ line, stopped: false });
        stopSearch();
      } else if (word === 'ponderhit') {
        ponderhit();
      } else {
        held.push({ line, stopped: false });
      }
    }

    // Sends a line to the core, noting what a new core would have to be told; a go that a stop
    // has ended already goes with a stop, accepted with it.
    function forward(line, stopped = false) {
      const word = firstWord(line);
      if (word === 'setoption') options.push(line);
      if (word === 'setoption' && /^\s*setoption\s+name\s+bookfile(\s|$)/i.test(line)) bookReported = false;
      if (word === 'position') {
        position = line;
        newGame = false;
      }
      if (word === 'ucinewgame') newGame = true;
      if (word === 'go') {
        search = { go: line, ponder: /(^|\s)ponder(\s|$)/.test(line), move: null, reply: null, said: [],
          stopWanted: false, begun: false, hitWanted: false, holding: false, heldLines: [], release: null };
      }
      core.post(stopped ? { lines: [line, 'stop'] } : line);
    }

    // Answers ponderhit: a held move is given (the latest lines said again first, as natively
    // after a ponderhit); a search under way starts again without ponder, its time counted from
    // now, as natively a ponderhit starts the clock; before its search has begun, once it has.
    function ponderhit() {
      if (!search.ponder) return;
      if (search.holding) {
        release('ponderhit');
      } else if (!search.begun) {
        search.hitWanted = true;
      } else {
        search.go = search.go.replace(/(^|\s)ponder(?=\s|$)/, '');
        Object.assign(search, { ponder: false, move: null, reply: null, said: [], begun: false, hitWanted: false });
        restartCore(true, search.go);
      }
    }

    // Answers stop: the held move, else the last finished iteration's move from a new core,
    // else (no iteration finished yet) at the first one.
    function stopSearch() {
      if (search.holding) {
        release('stop');
      } else if (search.move !== null) {
        const move = search.reply === null ? search.move : `${search.move} ponder ${search.reply}`;
        restartCore(true);
        answer(`bestmove ${move}`);
      } else {
        search.stopWanted = true;
      }
    }

    // Gives the held move once its bestmove has come: after a ponderhit the latest score lines
    // again, then what the core said since it held the move.
    function release(by) {
      search.release = search.release ?? by;
      const lines = search.heldLines;
      if (lines.length === 0 || !lines[lines.length - 1].startsWith('bestmove')) return;
      if (search.release === 'ponderhit') for (const line of search.said) post(line);
      for (const line of lines.slice(0, -1)) post(line);
      answer(lines[lines.length - 1]);
    }

    // Posts the search's bestmove line, then carries on with the lines held back meanwhile.
    function answer(line) {
      search = null;
      post(line);
      while (search === null && held.length > 0) {
        const next = held.shift();
        if (firstWord(next.line) === 'quit') {
          finish(core);
          return;
        }
        forward(next.line, next.stopped);
      }
    }

    // Takes a message of the core in the restart way: a line of output, or {up}, {failed},
    // {searching}, {seed}, {held} or {quit}.
    function fromCore(message) {
      if (typeof message !== 'string') {
        if (message.quit) finish(core);
        else if ((message.up || message.failed) && !up.done) up(message);
        else if (message.seed && dropping === null) seed = message.seed;
        else if (message.searching) searchBegun();
        else if (message.held && search !== null) {
          search.holding = true;
          if (search.stopWanted) search.release = 'stop';
          else if (search.hitWanted) search.release = 'ponderhit';
        }
        return;
      }
      if (dropping !== null) {
        if (dropping === 'readyok' && message === 'readyok') dropping = null;
        if (dropping !== 'search' || !message.startsWith('bestmove')) return;
        dropping = null; // the search given again ended without a search: its move counts
      }
      if (message.startsWith('info string no opening book')) {
        if (bookReported) return;
        bookReported = true;
      }
      if (search !== null && search.holding) {
        search.heldLines.push(message);
        if (search.release !== null) release(search.release);
        return;
      }
      if (search !== null && message.startsWith('bestmove')) {
        answer(message);
        return;
      }
      post(message);
      if (search === null || !message.startsWith('info ') || message.startsWith('info string')) return;
      noteInfo(message);
    }

    // The search of the go under way has begun: the lines before it are out, a new core may
    // take over, and one given the go again says from here on what the first did not.
    function searchBegun() {
      if (dropping === 'search') dropping = null;
      if (search === null) return;
      search.begun = true;
      if (search.hitWanted) ponderhit();
    }

    // Notes an info line of the search: the latest iteration's score lines, to say again after a
    // ponderhit, and the best line's first move and the reply it expects, for a stop's bestmove.
    function noteInfo(message) {
      const first = !/ multipv (?!1 )/.test(message);
      if (/^info depth \d+ (.* )?score /.test(message)) {
        if (first) search.said = [];
        search.said.push(message);
      }
      const pv = / pv (\S+)(?: ([a-h][1-8][a-h][1-8][qrbn]?)(?= |$))?/.exec(message);
      if (pv === null || !first) return;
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
