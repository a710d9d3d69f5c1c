// The conversations the package's tests hold, the same in Node.js and in the browser, and with
// the native pocketknight-uci: each takes an engine ({send(line), waitFor(match), onLine}) and
// resolves with what it heard.

// Two positions searched to a fixed depth: an opening with the moves after it, and an ending
// where a pawn promotes.
export const SEARCHES = [
  ['position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3 moves f1b5 a7a6', 'go depth 6'],
  ['position fen 8/2P5/8/8/8/5k2/8/1K6 w - - 0 1', 'go depth 7'],
];

// Bad input of every kind (bad FENs, unreadable and illegal moves, unknown commands, options and
// words), each answered with info string, then a search of the position the illegal move left.
export const BAD_INPUT = [
  'position fen rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
  'position fen 8/8/8/8/8/8/8/8 w - - 0 1',
  'position startpos moves e2e4 e7e5 e1e3 g1f3',
  'position startpos moves e2e4 e7e5 zz',
  'position fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1 moves e2d3',
  'garbage in',
  'setoption name NoSuchOption value 1',
  'setoption name Move Overhead value lots',
  'go depth 4 frobnicate',
];

// Records every line the engine says; returns the list.
function record(engine) {
  const heard = [];
  engine.onLine = (line) => heard.push(line);
  return heard;
}

// Sends lines and resolves with what the engine said from then up to the first line that matches.
async function exchange(engine, heard, lines, until) {
  const start = heard.length;
  const done = engine.waitFor(until);
  for (const line of lines) engine.send(line);
  await done;
  return heard.slice(start);
}

// uci and isready in one message of two lines, then each search of SEARCHES from the start of
// a game: every line heard.
export async function analysis(engine) {
  const heard = record(engine);
  await exchange(engine, heard, ['uci\r\nisready\n'], 'readyok');
  for (const lines of SEARCHES) await exchange(engine, heard, ['ucinewgame', ...lines], 'bestmove');
  return heard;
}

// The lines of BAD_INPUT and the search at their end: every line heard.
export async function badInput(engine) {
  const heard = record(engine);
  await exchange(engine, heard, BAD_INPUT, 'bestmove');
  return heard;
}

// go infinite, stopped once the search has reached depth 6: the milliseconds from stop to
// bestmove, the bestmove line, and then what a depth-5 search of the same position says; then
// go infinite with stop in the same breath, before any iteration can have finished: its bestmove.
export async function stopInfinite(engine) {
  const heard = record(engine);
  await exchange(engine, heard, ['setoption name OwnBook value false', 'position startpos moves e2e4', 'go infinite'],
    /^info depth 6 /);
  const start = performance.now();
  const [best] = (await exchange(engine, heard, ['stop'], 'bestmove')).slice(-1);
  const ms = performance.now() - start;
  await exchange(engine, heard, ['isready'], 'readyok');
  const after = await exchange(engine, heard, ['go depth 5'], 'bestmove');
  const [atOnce] = (await exchange(engine, heard, ['go infinite', 'stop'], 'bestmove')).slice(-1);
  return { ms, best, after, atOnce };
}

// Searches that end only when told: go infinite of a mate in one, which the search finds at
// once and whose move waits for stop (an isready in between is answered first), and go ponder,
// whose move comes after ponderhit. Every line of the first; the bestmove of the second.
export async function openEnded(engine) {
  const heard = record(engine);
  await exchange(engine, heard, ['position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1', 'go infinite'], / score mate 1 /);
  await exchange(engine, heard, ['isready'], 'readyok');
  await exchange(engine, heard, ['stop'], 'bestmove');
  const mate = heard.slice();
  await exchange(engine, heard, ['setoption name OwnBook value false', 'position startpos moves e2e4',
    'go ponder wtime 1000 btime 1000'], /^info depth 4 /);
  const [pondered] = (await exchange(engine, heard, ['ponderhit'], 'bestmove')).slice(-1);
  return { mate, pondered };
}

// A game of ten moves each, the engine playing both sides on a clock of 2 s and 50 ms a move,
// each move taken off its side's clock as a client would: the moves, the clocks left at the end,
// how many moves came from the book (a bestmove with no search before it), and any info string
// the engine said about a position holding all the moves.
export async function clockedGame(engine) {
  const heard = record(engine);
  const moves = [];
  const clock = [2000, 2000];
  const increment = 50;
  let bookMoves = 0;
  for (let ply = 0; ply < 20; ply++) {
    const position = `position startpos${moves.length > 0 ? ` moves ${moves.join(' ')}` : ''}`;
    const start = performance.now();
    const said = await exchange(engine, heard,
      [position, `go wtime ${clock[0]} btime ${clock[1]} winc ${increment} binc ${increment}`], 'bestmove');
    const side = ply % 2;
    clock[side] = Math.round(clock[side] - (performance.now() - start) + increment);
    const move = said[said.length - 1].split(' ')[1];
    if (move === '0000') break;
    if (!said.some((line) => line.startsWith('info depth'))) bookMoves++;
    moves.push(move);
  }
  const check = await exchange(engine, heard, [`position startpos moves ${moves.join(' ')}`, 'isready'], 'readyok');
  return { moves, clock, bookMoves, complaints: check.filter((line) => line.startsWith('info string')) };
}
