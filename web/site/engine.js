// The engine module for the page and its worker: instantiates pocketknight.wasm with the few
// system functions it imports and wraps its exports with text in and out.

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// Fetches and compiles the engine module once; instances are made from it as needed.
export async function compileEngine(url = 'pocketknight.wasm') {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`cannot load ${url}: ${response.status}`);
  // Compiled while it downloads where the server names its type; else once it is in.
  if (WebAssembly.compileStreaming && response.headers.get('Content-Type') === 'application/wasm') {
    return WebAssembly.compileStreaming(response);
  }
  return WebAssembly.compile(await response.arrayBuffer());
}

// Game-end codes of pk_game_end, by name.
export const GAME_END = ['', 'white-mates', 'black-mates', 'stalemate', 'repetition', 'fifty-moves', 'insufficient-material'];

export class Engine {
  // Makes a running engine from a compiled module; onIteration receives each finished iteration
  // of a search as {depth, score, nodes, ms, pv}.
  static async create(module, onIteration = () => {}) {
    const engine = new Engine();
    engine.onIteration = onIteration;
    const instance = await WebAssembly.instantiate(module, engine.imports());
    engine.exports = instance.exports;
    engine.exports._initialize();
    engine.exports.pk_init();
    engine.bookLength = 0;
    // A score past mateBound either way is a mate, mateScore less the plies to it.
    engine.mateScore = engine.exports.pk_mate_score();
    engine.mateBound = engine.exports.pk_mate_bound();
    return engine;
  }

  // Returns the functions the module imports: its iteration hook and a clock, standard output
  // for debugging and no files (the WASI calls the C library makes).
  imports() {
    const memory = () => new DataView(this.exports.memory.buffer);
    let pending = '';
    return {
      pocketknight: {
        iteration: (depth, score, nodes, ms, pv) => {
          const line = this.readString(pv).trim();
          this.onIteration({ depth, score, nodes, ms, pv: line ? line.split(/\s+/) : [] });
        },
      },
      wasi_snapshot_preview1: {
        clock_time_get: (id, _precision, out) => {
          const ms = id === 0 ? Date.now() : performance.now();
          memory().setBigUint64(out, BigInt(Math.round(ms * 1e6)), true);
          return 0;
        },
        fd_write: (fd, iovs, count, written) => {
          const view = memory();
          let total = 0;
          for (let i = 0; i < count; i++) {
            const base = view.getUint32(iovs + 8 * i, true);
            const length = view.getUint32(iovs + 8 * i + 4, true);
            pending += decoder.decode(new Uint8Array(this.exports.memory.buffer, base, length));
            total += length;
          }
          view.setUint32(written, total, true);
          const lines = pending.split('\n');
          pending = lines.pop();
          for (const line of lines) (fd === 2 ? console.warn : console.log)(`engine: ${line}`);
          return 0;
        },
        fd_close: () => 0,
        fd_seek: () => 70, // ESPIPE: the standard streams cannot seek
      },
    };
  }

  // Returns the NUL-terminated text at address in the module's memory.
  readString(address) {
    const bytes = new Uint8Array(this.exports.memory.buffer, address);
    return decoder.decode(bytes.subarray(0, bytes.indexOf(0)));
  }

  // Writes text, NUL-terminated and cut to fit, into the module's input buffer.
  writeInput(text) {
    const capacity = this.exports.pk_text_capacity();
    const target = new Uint8Array(this.exports.memory.buffer, this.exports.pk_text_in(), capacity);
    const { written } = encoder.encodeInto(text.slice(0, capacity - 1), target.subarray(0, capacity - 1));
    target[written] = 0;
  }

  // Returns the text in the module's output buffer.
  output() {
    return this.readString(this.exports.pk_text_out());
  }

  // Starts a new game from the start position.
  newGame() {
    this.exports.pk_new_game();
  }

  // Starts a new game from a FEN position, or from its board field alone (completed as White to
  // move, the castling its placement allows, no en passant, move 1: then this.completed holds the
  // FEN it was taken as, else null); returns null, or the reason it is refused (the game is then
  // unchanged).
  setFen(fen) {
    this.writeInput(fen.trim());
    const accepted = this.exports.pk_set_fen();
    this.completed = accepted ? this.output() || null : null;
    return accepted ? null : this.output();
  }

  // Returns the FEN of the current position.
  fen() {
    this.exports.pk_fen();
    return this.output();
  }

  // Plays a move given as coordinates (e2e4, e7e8q) or SAN; returns {uci, san}, or null when it
  // is not legal (the game is then unchanged).
  play(text) {
    this.writeInput(text.trim());
    if (!this.exports.pk_play()) return null;
    const [uci, san] = this.output().split(' ');
    return { uci, san };
  }

  // Takes back the last move; returns false when there is none.
  undo() {
    return this.exports.pk_undo() === 1;
  }

  // Returns the legal moves as [{uci, san}].
  legalMoves() {
    if (this.exports.pk_legal_moves() === 0) return [];
    return this.output().split(';').map((entry) => {
      const [uci, san] = entry.split(' ');
      return { uci, san };
    });
  }

  // Returns the position: squares[0..63] from a8 to h1 ('.' or a piece letter, upper case for
  // White), the side to move ('w' or 'b') and whether it is in check.
  position() {
    this.exports.pk_position();
    const text = this.output();
    return { squares: [...text.slice(0, 64)], turn: text[64], check: text[65] === '+' };
  }

  // Returns how the game has ended: '' while it goes on, else a name from GAME_END.
  gameEnd() {
    return GAME_END[this.exports.pk_game_end()] ?? '';
  }

  // Returns whether colour ('w' or 'b') cannot mate by any series of legal moves.
  cannotMate(colour) {
    return this.exports.pk_side_cannot_mate(colour === 'w' ? 0 : 1) === 1;
  }

  // Returns the milliseconds to think on a clock of remainingMs with incrementMs a move.
  timeBudget(remainingMs, incrementMs, overheadMs) {
    return this.exports.pk_time_budget(Math.max(0, Math.round(remainingMs)), incrementMs, overheadMs);
  }

  // Returns the SAN of a line of coordinate moves played from the current position.
  lineSan(moves) {
    this.writeInput(moves.join(' '));
    this.exports.pk_line_san();
    const text = this.output();
    return text ? text.split(' ') : [];
  }

  // Keeps the opening book's text in the module (false when it does not fit).
  setBookText(text) {
    const bytes = encoder.encode(text);
    if (bytes.length > this.exports.pk_book_capacity()) return false;
    new Uint8Array(this.exports.memory.buffer, this.exports.pk_book_buffer(), bytes.length).set(bytes);
    this.bookLength = bytes.length;
    return true;
  }

  // Turns the opening book on or off.
  useBook(on) {
    this.exports.pk_set_book(on ? this.bookLength : 0);
  }

  // Sets the strength of the searches that follow: elo a named level's Elo, or 0 for full
  // strength; seed chooses among a level's moves (the same level, position and seed, the same move).
  setLevel(elo, seed = 0) {
    this.exports.pk_set_level(elo, seed);
  }

  // Returns the Elo of the named levels, weakest first; the last is full strength.
  levels() {
    const elo = [];
    for (let i = 0, e; (e = this.exports.pk_level_elo(i)) !== 0; i++) elo.push(e);
    return elo;
  }

  // Searches the current position to depth plies, within timeMs milliseconds when that is
  // positive and within nodes when that is (stopping at the first poll past it, every 256 nodes);
  // returns {move, book, nodes} (move null when there is none).
  search({ depth = 4, timeMs = 0, nodes = 0 } = {}) {
    this.exports.pk_set_node_limit(nodes);
    const result = this.exports.pk_search(depth, timeMs);
    return { move: result ? this.output() : null, book: result === 2, nodes: this.exports.pk_nodes() };
  }
}
