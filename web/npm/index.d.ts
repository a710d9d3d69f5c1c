// The declarations of index.mjs (and of inline.mjs, which has the same): pocketknight's UCI engine
// in a worker, a line at a time, with typed helpers beside the raw lines. They need neither the
// DOM's types nor Node.js's.

/** A URL object (what the DOM and Node.js call URL). */
export interface UrlLike {
  readonly href: string;
}

/** A compiled WebAssembly.Module. */
export type CompiledModule = object;

export interface EngineOptions {
  /** true: load book.txt beside the worker as the opening book; a string or URL: the book's
   * URL (a page) or path (Node.js), relative to the worker. No book by default. */
  book?: boolean | string | UrlLike;
  /** 'restart': stop a search by ending the worker and starting another, even where a
   * SharedArrayBuffer could signal it (Node.js, a cross-origin isolated page). */
  stop?: 'flag' | 'restart';
  /** Where worker.js (a classic worker) or worker.mjs (a module worker) is served, when not
   * where the bundle or index.mjs finds it. */
  workerUrl?: string | UrlLike;
  /** The engine's module, in place of pocketknight.wasm beside the worker. */
  wasm?: ArrayBuffer | ArrayBufferView | CompiledModule;
}

/** What a line is waited for by: its first word (or the whole line), a pattern or a test. */
export type LineMatch = string | RegExp | ((line: string) => boolean);

/** A score: centipawns for the side to move, or a mate in moves (negative when it is mated). */
export type Score = ({ cp: number; mate?: undefined } | { mate: number; cp?: undefined }) & {
  /** When the line gives only a bound of the score. */
  bound?: 'lower' | 'upper';
};

/** The fields of a UCI info line, those it has. */
export interface Info {
  depth?: number;
  seldepth?: number;
  /** Which line of several (MultiPV), from 1. */
  multipv?: number;
  score?: Score;
  nodes?: number;
  nps?: number;
  /** Milliseconds since the search began. */
  time?: number;
  hashfull?: number;
  tbhits?: number;
  /** The principal variation, in UCI moves (e2e4, e7e8q). */
  pv?: string[];
  currmove?: string;
  currmovenumber?: number;
  /** The text after "string": a message, or "book move" after a book move's line. */
  string?: string;
}

/** The limits of a search, as go takes them: clocks and times in milliseconds. */
export interface GoLimits {
  wtime?: number;
  btime?: number;
  winc?: number;
  binc?: number;
  movestogo?: number;
  movetime?: number;
  depth?: number;
  nodes?: number;
  mate?: number;
  /** Search until stop (send('stop')). */
  infinite?: boolean;
  /** Search the position set as pondering, until ponderhit or stop. */
  ponder?: boolean;
}

/** What a search gave. */
export interface SearchResult {
  /** The move, in UCI form; null when the position has none (bestmove 0000). */
  bestmove: string | null;
  /** The reply the engine expects, for pondering; null when it expects none. */
  ponder: string | null;
  /** The last info line of the search with a score (of its first line), parsed; null when it
   * said none. */
  info: Info | null;
}

/** What the engine needs of its worker: a Web Worker, or a worker_threads Worker in Node.js
 * (declared here so that neither the DOM's types nor Node.js's are needed). */
export interface EngineWorker {
  postMessage(message: unknown): void;
  terminate(): unknown;
}

export interface WaitOptions {
  /** Reject after this many milliseconds without the line. */
  timeout?: number;
}

/** The engine in its worker. */
export declare class Engine {
  /** The Web Worker, or the worker_threads Worker in Node.js. */
  readonly worker: EngineWorker;
  /** Called with every line the engine says, in order. */
  onLine: ((line: string) => void) | null;
  /** Called with every info line the engine says, parsed (after onLine). */
  onInfo: ((info: Info) => void) | null;
  /** Sends one UCI line: uci, isready, setoption, ucinewgame, position, go, stop, ponderhit, quit. */
  send(line: string): void;
  /** Sends go with the limits and resolves at its bestmove; rejects when the engine fails or
   * ends first. */
  go(limits?: GoLimits): Promise<SearchResult>;
  /** Resolves with the next line that matches; rejects when the engine could not start, fails
   * or ends first, or when the timeout given passes first. */
  waitFor(match: LineMatch, options?: WaitOptions): Promise<string>;
  /** Sends quit: a search still running ends with its bestmove, then the worker ends. */
  quit(): void;
  /** Ends the worker at once. */
  terminate(): void;
}

/** Starts an engine in a new worker; resolves once it runs, rejects with the reason it cannot
 * start (a file that cannot be loaded is named by its URL or path). */
export declare function createEngine(options?: EngineOptions): Promise<Engine>;

/** Returns the fields of an info line, or null for another line. */
export declare function parseInfo(line: string): Info | null;
