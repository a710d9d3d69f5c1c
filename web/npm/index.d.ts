// The declarations of index.mjs: pocketknight's UCI engine in a worker, a line at a time.

export interface EngineOptions {
  /** true: load book.txt beside worker.js as the opening book; a string or URL: the book's
   * URL (a page) or path (Node.js), relative to worker.js. No book by default. */
  book?: boolean | string | URL;
  /** 'restart': stop a search by ending the worker and starting another, even where a
   * SharedArrayBuffer could signal it (Node.js, a cross-origin isolated page). */
  stop?: 'flag' | 'restart';
  /** Where worker.js is, when not beside index.mjs (a bundler or a copy in the site). */
  workerUrl?: string | URL;
}

/** What a line is waited for by: its first word (or the whole line), a pattern or a test. */
export type LineMatch = string | RegExp | ((line: string) => boolean);

/** What the engine needs of its worker: a Web Worker, or a worker_threads Worker in Node.js
 * (declared here so that neither the DOM's types nor Node.js's are needed). */
export interface EngineWorker {
  postMessage(message: unknown): void;
  terminate(): unknown;
}

/** The engine in its worker. */
export declare class Engine {
  /** The Web Worker, or the worker_threads Worker in Node.js. */
  readonly worker: EngineWorker;
  /** Called with every line the engine says, in order. */
  onLine: ((line: string) => void) | null;
  /** Sends one UCI line: uci, isready, setoption, ucinewgame, position, go, stop, ponderhit, quit. */
  send(line: string): void;
  /** Resolves with the next line that matches; rejects when the worker fails or ends first. */
  waitFor(match: LineMatch): Promise<string>;
  /** Sends quit: a search still running ends with its bestmove, then the worker ends. */
  quit(): void;
  /** Ends the worker at once. */
  terminate(): void;
}

/** Starts an engine in a new worker. */
export declare function createEngine(options?: EngineOptions): Promise<Engine>;
