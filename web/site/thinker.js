// The searches, in a worker: the engine's moves and the hints, and "Move now", which ends the worker.
import { say, showThinking } from './view.js';

// Runs the searching engine in a worker; one search at a time.
export class Thinker {
  // Starts a worker with the compiled module; bookText resolves with the book's text (empty for
  // none), which searches wait for, so that the page is ready before the book has arrived.
  constructor(module, bookText) {
    this.module = module;
    this.bookText = bookText;
    this.nextId = 1;
    this.current = null; // {id, resolve, last, started, pauseMs, best, timer}
    this.start();
  }

  // Starts a fresh worker and hands it the module and the book.
  start() {
    this.worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
    this.worker.onmessage = ({ data }) => this.message(data);
    this.worker.onerror = (event) => {
      console.error('engine worker failed:', event.message);
      say('The engine failed; take back or start a new game.');
      this.restart();
      this.finish(null);
    };
    this.worker.postMessage({ type: 'init', module: this.module });
    const worker = this.worker;
    this.bookText.then((book) => worker.postMessage({ type: 'book', book }));
  }

  // Passes on the current search's iterations and ends it with its move; drops stale messages.
  message(data) {
    if (!this.current || data.id !== this.current.id) return;
    if (data.type === 'iteration') {
      this.current.last = data;
      this.current.onIteration(data);
    } else if (data.type === 'best') {
      this.lastWasBook = data.book;
      // The move is held until the search's pause has passed since it began.
      const wait = this.current.pauseMs - (Date.now() - this.current.started);
      if (wait <= 0 || data.move === null) {
        this.finish(data.move);
        return;
      }
      this.current.best = data.move;
      this.current.timer = setTimeout(() => this.finish(data.move), wait);
      showThinking();
    }
  }

  // Ends the current search with move (null when cancelled).
  finish(move) {
    const current = this.current;
    this.current = null;
    if (current) {
      clearTimeout(current.timer);
      current.resolve(move);
    }
    showThinking();
  }

  // Returns whether the current search has its move and holds it for its pause.
  get pausing() {
    return Boolean(this.current && this.current.best);
  }

  // Returns whether a search is running.
  get busy() {
    return this.current !== null;
  }

  // Searches the game after moves from fen (null: the start position); resolves with the move in
  // coordinates, or null when cancelled, not before pauseMs have passed since it began.
  search(fen, moves, { depth, timeMs, elo, seed, book, pauseMs = 0 }, onIteration) {
    if (this.current) this.cancel();
    return new Promise((resolve) => {
      const id = this.nextId++;
      this.current = { id, resolve, last: null, onIteration, started: Date.now(), pauseMs, best: null, timer: null };
      // After the book's text, which the worker is given first.
      this.bookText.then(() => {
        if (this.current?.id === id) this.worker.postMessage({ type: 'search', id, fen, moves, depth, timeMs, elo, seed, book });
      });
      showThinking();
    });
  }

  // Returns whether a finished iteration is there for "Move now" to play.
  get canMoveNow() {
    return Boolean(this.current && (this.current.best || (this.current.last && this.current.last.pv.length)));
  }

  // Stops the search and resolves it with the best move of the last finished iteration (or the
  // search's own, during its pause).
  moveNow() {
    if (!this.canMoveNow) return;
    if (this.current.best) {
      this.finish(this.current.best);
      return;
    }
    const move = this.current.last.pv[0];
    this.lastWasBook = false;
    this.restart();
    this.finish(move);
  }

  // Stops the search; it resolves with null.
  cancel() {
    if (!this.current) return;
    this.restart();
    this.finish(null);
  }

  // Ends the worker, busy or not, and starts a fresh one.
  restart() {
    this.worker.terminate();
    this.start();
  }
}
