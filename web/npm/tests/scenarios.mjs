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

// A ponder search of a mate in one, which ends by itself and waits; ponderhit once its score
// line came: the lines after the ponderhit (its score again, then bestmove), which a client that
// keeps only those (python-chess) must find a score among.
export async function ponderhitScores(engine) {
  const heard = record(engine);
  await exchange(engine, heard, ['setoption name OwnBook value false', 'position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1',
    'go ponder wtime 9000 btime 9000'], / score mate 1 /);
  return exchange(engine, heard, ['ponderhit'], 'bestmove');
}

// Lines that go with a ponder search the client ends at once with ponderhit: a placement-only
// FEN with a go that has a word too many, then a refused position, then a refused position with a
// new game after it (which keeps it refused). Every line heard up to each bestmove.
export async function ponderhitAtOnce(engine) {
  const heard = record(engine);
  await exchange(engine, heard, ['setoption name OwnBook value false',
    'position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR', 'go ponder wtime 2000 btime 2000 frobnicate',
    'ponderhit'], 'bestmove');
  await exchange(engine, heard, ['position fen 8/8/8/8/8/8/8/8 w - - 0 1', 'go ponder wtime 2000', 'ponderhit'],
    'bestmove');
  await exchange(engine, heard, ['position fen 6k1/8/8/8/8/8/r7/1r4K1 b - - 0 1', 'ucinewgame',
    'go ponder nodes 3000', 'ponderhit'], 'bestmove');
  return heard;
}

// Two go infinite sent together, then one stop once the first has searched a while: a stop ends
// every search whose go came before it. How many bestmove lines came within 5 s of the stop (a
// second stop then ends what still runs).
export async function twoInfinite(engine) {
  const heard = record(engine);
  await exchange(engine, heard, ['setoption name OwnBook value false', 'position startpos', 'go infinite',
    'go infinite'], /^info depth 4 /);
  const count = () => heard.filter((line) => line.startsWith('bestmove')).length;
  const both = engine.waitFor((line) => line.startsWith('bestmove') && count() === 2);
  engine.send('stop');
  await Promise.race([both, new Promise((resolve) => setTimeout(resolve, 5000))]);
  const bestmoves = count();
  if (bestmoves < 2) await exchange(engine, heard, ['stop'], 'bestmove');
  return bestmoves;
}

// A level's seed, drawn for the game, said by its first go; then a search at full strength ended
// by stop (in the restart way, a new engine's worker), then the level again: the seeds said.
export async function seedThroughStop(engine) {
  const heard = record(engine);
  await exchange(engine, heard, ['setoption name OwnBook value false', 'setoption name Skill Level value 3',
    'ucinewgame', 'position startpos', 'go depth 1'], 'bestmove');
  await exchange(engine, heard, ['setoption name Skill Level value 20', 'go infinite'], /^info depth 4 /);
  await exchange(engine, heard, ['stop'], 'bestmove');
  await exchange(engine, heard, ['setoption name Skill Level value 3', 'position startpos moves e2e4',
    'go wtime 60000 btime 60000'], 'bestmove');
  return heard.filter((line) => line.startsWith('info string level '));
}

// go infinite from the start position with the book open: analysis, not the book's move, until
// stop. Every line heard.
export async function analysisFromStart(engine) {
  const heard = record(engine);
  await exchange(engine, heard, ['ucinewgame', 'position startpos', 'go infinite'], /^info depth 4 /);
  await exchange(engine, heard, ['stop'], 'bestmove');
  return heard;
}

// The wrapper's typed helpers: go(limits) to its result, onInfo's parsed lines, a mate's score,
// a position with no move, ponder then ponderhit, go infinite then stop, a go after one sent as a
// line, and a wait given a timeout that passes.
export async function typedHelpers(engine) {
  const infos = [];
  engine.onInfo = (info) => infos.push(info);
  engine.send('setoption name OwnBook value false');
  engine.send('position startpos moves e2e4');
  const searched = await engine.go({ depth: 5 });
  const parsed = infos.filter((info) => info.score).length;
  engine.send('position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1');
  const mate = await engine.go({ wtime: 10000, btime: 10000, winc: 100, binc: 100 });
  engine.send('position startpos moves f2f3 e7e5 g2g4 d8h4');
  const mated = await engine.go({ depth: 3 });
  engine.send('position startpos moves e2e4 e7e5');
  const pondering = engine.go({ ponder: true, wtime: 1000, btime: 1000 });
  await engine.waitFor(/^info depth 3 /);
  engine.send('ponderhit');
  const pondered = await pondering;
  const infinite = engine.go({ infinite: true });
  await engine.waitFor(/^info depth 3 /);
  engine.send('stop');
  const stopped = await infinite;
  // A go sent as a line, with the position in the same message, answers before the go after it.
  engine.send('position startpos\ngo depth 2');
  const own = await engine.go({ depth: 1 });
  const timeout = await engine.waitFor('nothing like this', { timeout: 50 }).then(() => null, (error) => error.message);
  return { searched, parsed, mate, mated, pondered, stopped, own, timeout };
}
