// A UCI client library nobody here wrote (node-uci, from npm) drives pocketknight-uci through
// games on a real clock from FEN positions: the engine plays both sides, every few moves it
// analyses with go infinite until stop, and chess.js (another independent library) checks that
// every move it gives is legal. The clock is the wall time from go to bestmove as this client
// sees it; a side whose clock falls below zero has lost on time.
//
// Then a game in which the engine ponders as GUIs and lichess-bot (through python-chess) drive
// it, against a second instance.
//
// Exits 1 when a check fails, naming it; prints one line per game.
//
// usage: node clocked_game.mjs --engine PATH [--base MS] [--inc MS] [--plies N]
import { performance } from 'node:perf_hooks';

import uci from 'node-uci';
import { Chess } from 'chess.js';

const { Engine } = uci;

// The games' starting positions: an open game with castling both ways still possible, a
// position where both sides promote at once, and the start position set up from FEN (which
// must never get a book move).
const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const OPENINGS = [
    'r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5',
    '8/3P2k1/8/8/8/8/2p3K1/8 w - - 0 1',
    START,
];

function parseArguments(argv) {
    const options = { base: 10000, inc: 100, plies: 120 };
    for (let i = 0; i < argv.length; i += 2) {
        const [name, value] = [argv[i], argv[i + 1]];
        if (value === undefined) throw new Error(`${name} needs a value`);
        if (name === '--engine') options.engine = value;
        else if (name === '--base') options.base = Number(value);
        else if (name === '--inc') options.inc = Number(value);
        else if (name === '--plies') options.plies = Number(value);
        else throw new Error(`unknown option ${name}`);
    }
    if (!options.engine) throw new Error('--engine is required');
    return options;
}

const failures = [];
function check(condition, message) {
    if (!condition) failures.push(message);
    return condition;
}

// Plays text (UCI form) in chess; returns the move, or null when chess.js finds it illegal.
function play(chess, text) {
    try {
        return chess.move({ from: text.slice(0, 2), to: text.slice(2, 4), promotion: text[4] });
    } catch {
        return null;
    }
}

// Runs go infinite until an iteration of depth 4 (or the given time) has come, then stop;
// returns stop's result and the deepest depth reported.
async function analyse(engine, waitMs) {
    const emitter = engine.goInfinite();
    let deepest = 0;
    await new Promise(resolve => {
        const timer = setTimeout(resolve, waitMs);
        emitter.on('data', info => {
            if (typeof info.depth === 'number') deepest = Math.max(deepest, info.depth);
            if (deepest >= 4) {
                clearTimeout(timer);
                resolve();
            }
        });
    });
    return { result: await engine.stop(), deepest };
}

async function playGame(engine, fen, options, number) {
    await engine.ucinewgame();
    await engine.isready();
    const chess = new Chess(fen);
    const moves = [];
    const clock = { w: options.base, b: options.base };
    let lowest = options.base;
    let analyses = 0;
    let searched = 0;
    const label = `game ${number} from ${fen}`;

    while (moves.length < options.plies && !chess.isGameOver()) {
        await engine.position(fen, moves);

        // Now and then an analysis, whose move is checked but not played.
        if (moves.length % 8 === 3) {
            const { result, deepest } = await analyse(engine, 2000);
            analyses += 1;
            check(deepest >= 1, `${label}: go infinite reported no iteration before stop`);
            const trial = new Chess(chess.fen());
            check(play(trial, result.bestmove) !== null, `${label}: analysis move ${result.bestmove} is illegal`);
            await engine.position(fen, moves);
        }

        const side = chess.turn();
        const started = performance.now();
        const result = await engine.go({ wtime: Math.round(clock.w), btime: Math.round(clock.b), winc: options.inc, binc: options.inc });
        clock[side] -= performance.now() - started;
        lowest = Math.min(lowest, clock[side]);
        if (!check(clock[side] > 0, `${label}: ${side === 'w' ? 'white' : 'black'} lost on time at ply ${moves.length + 1}`)) break;
        clock[side] += options.inc;
        if (result.info.some(i => typeof i.depth === 'number')) searched += 1;
        if (!check(play(chess, result.bestmove) !== null, `${label}: move ${result.bestmove} at ply ${moves.length + 1} is illegal in ${chess.fen()}`)) break;
        moves.push(result.bestmove);
    }

    // A finished game: with no legal move left, the engine must say so with the null move.
    let ending = 'unfinished after ' + moves.length + ' plies';
    if (chess.isCheckmate() || chess.isStalemate()) {
        ending = chess.isCheckmate() ? 'checkmate' : 'stalemate';
        await engine.position(fen, moves);
        const result = await engine.go({ depth: 2 });
        check(result.bestmove === '0000', `${label}: after ${ending} the engine answered ${result.bestmove}, not 0000`);
    } else if (chess.isDraw()) {
        ending = 'draw';
    }
    // The start position set up from FEN gets searched moves, never the book's.
    if (fen === START) check(searched === moves.length, `${label}: ${moves.length - searched} moves came without a search (book?)`);
    check(analyses > 0 || moves.length <= 3, `${label}: no analysis was run`);
    console.log(`${label}: ${moves.length} plies, ${ending}, ${analyses} analyses, lowest clock ${Math.round(lowest)} ms`);
}

// The lines an engine prints, as they come, for what node-uci has no call for: go ponder, then
// ponderhit, or on a miss stop and the new position and its go. Attached while a pondering game
// is played.
class LineReader {
    constructor(engine) {
        this.lines = [];
        this.wake = null;
        let backlog = '';
        this.listener = chunk => {
            backlog += chunk;
            let n;
            while ((n = backlog.indexOf('\n')) >= 0) {
                this.lines.push(backlog.slice(0, n).trim());
                backlog = backlog.slice(n + 1);
            }
            if (this.wake) this.wake();
        };
        this.engine = engine;
        engine.proc.stdout.on('data', this.listener);
    }

    // Returns the lines up to and with the next bestmove (rejects after limitMs).
    async untilBestmove(limitMs = 60000) {
        const deadline = performance.now() + limitMs;
        for (;;) {
            const at = this.lines.findIndex(l => l.startsWith('bestmove '));
            if (at >= 0) return this.lines.splice(0, at + 1);
            const left = deadline - performance.now();
            if (left <= 0) throw new Error('no bestmove within ' + limitMs + ' ms');
            await new Promise(resolve => {
                const timer = setTimeout(resolve, left);
                this.wake = () => {
                    clearTimeout(timer);
                    resolve();
                };
            });
            this.wake = null;
        }
    }

    detach() {
        this.engine.proc.stdout.removeListener('data', this.listener);
    }
}

// Returns the move and the expected reply of a bestmove line.
function bestmoveOf(line) {
    const words = line.split(' ');
    return { move: words[1], ponder: words[2] === 'ponder' ? words[3] : null };
}

// Plays one game in which white ponders, against a second engine that does not and searches to
// depth 4 only, so that it often plays another reply than the one white expects: after each of
// its moves white searches the reply it expects with go ponder. On a hit it sends ponderhit and,
// as python-chess does, keeps only the lines that come after it: a score must be among them. On a
// miss it sends stop, the new position and its go, by turns in one write (as some GUIs do) and as
// python-chess does (stop, then the next position and go once the bestmove answering stop came).
// Every go ponder must be answered, every move legal and searched, and white's clock may never
// fall below zero.
async function playPonderingGame(ponderer, other, fen, options) {
    await ponderer.ucinewgame();
    await ponderer.setoption('Ponder', 'true');
    await ponderer.isready();
    await other.ucinewgame();
    await other.isready();
    const reader = new LineReader(ponderer);
    const chess = new Chess(fen);
    const moves = [];
    const clock = { w: options.base, b: options.base };
    const counts = { ponders: 0, hits: 0, misses: 0, unscored: 0 };
    const label = `pondering game from ${fen}`;
    let pondering = null; // the reply white's ponder search expects
    const clocks = () => `wtime ${Math.round(clock.w)} btime ${Math.round(clock.b)} winc ${options.inc} binc ${options.inc}`;
    const position = list => `position fen ${fen}${list.length ? ' moves ' + list.join(' ') : ''}`;

    while (moves.length < options.plies && !chess.isGameOver()) {
        const side = chess.turn();
        const started = performance.now();
        let lines;
        if (side === 'b') {
            await other.position(fen, moves);
            const result = await other.go({ depth: 4 });
            lines = [`bestmove ${result.bestmove}`];
        } else if (pondering !== null && pondering === moves[moves.length - 1]) {
            counts.hits += 1;
            reader.lines.splice(0); // what came before the ponderhit, which python-chess drops
            ponderer.write('ponderhit');
            lines = await reader.untilBestmove();
            if (!lines.some(l => /^info .* score .* pv /.test(l))) counts.unscored += 1;
        } else {
            if (pondering !== null) {
                counts.misses += 1;
                if (counts.misses % 2 === 1) {
                    ponderer.write(`stop\n${position(moves)}\ngo ${clocks()}`);
                    await reader.untilBestmove(); // the ponder search's move, not played
                } else {
                    ponderer.write('stop');
                    await reader.untilBestmove();
                    ponderer.write(`${position(moves)}\ngo ${clocks()}`);
                }
            } else {
                ponderer.write(`${position(moves)}\ngo ${clocks()}`);
            }
            lines = await reader.untilBestmove();
            // Far more than a search stopped at once reaches (on a clock of seconds: depth 4 and
            // more), unless it found a mate, where deepening ends.
            const scored = lines.filter(l => / score /.test(l));
            const depth = Math.max(0, ...scored.map(l => Number(l.split(' ')[2])));
            const mate = scored.length > 0 && / score mate /.test(scored[scored.length - 1]);
            check(depth >= 3 || mate, `${label}: the move at ply ${moves.length + 1} came after a search of depth ${depth} (${scored[scored.length - 1] ?? 'no score'})`);
        }
        clock[side] -= performance.now() - started;
        if (!check(clock[side] > 0, `${label}: ${side === 'w' ? 'white' : 'black'} lost on time at ply ${moves.length + 1}`)) break;
        clock[side] += options.inc;
        const { move, ponder } = bestmoveOf(lines[lines.length - 1]);
        if (!check(play(chess, move) !== null, `${label}: move ${move} at ply ${moves.length + 1} is illegal in ${chess.fen()}`)) break;
        moves.push(move);
        if (side === 'b') continue;
        pondering = null;
        if (ponder && !chess.isGameOver()) {
            const trial = new Chess(chess.fen());
            if (!check(play(trial, ponder) !== null, `${label}: the expected reply ${ponder} is illegal`)) break;
            counts.ponders += 1;
            pondering = ponder;
            ponderer.write(`${position([...moves, ponder])}\ngo ponder ${clocks()}`);
        }
    }
    if (pondering !== null) {
        // The game ended while white pondered: the search still owes its move.
        ponderer.write('stop');
        await reader.untilBestmove();
        counts.misses += 1;
    }
    reader.detach();
    await ponderer.setoption('Ponder', 'false');
    check(counts.ponders > 0, `${label}: the engine never named a reply to ponder on`);
    check(counts.hits + counts.misses === counts.ponders, `${label}: ${counts.ponders} go ponder, ${counts.hits + counts.misses} answered`);
    check(counts.misses > 1, `${label}: ${counts.misses} misses, so a stop of each kind went unchecked`);
    check(counts.hits > 0, `${label}: no hit, so the scores after ponderhit went unchecked`);
    check(counts.unscored === 0, `${label}: ${counts.unscored} of ${counts.hits} moves after a ponderhit came with no score after it`);
    console.log(`${label}: ${moves.length} plies, ${counts.ponders} go ponder, ${counts.hits} hits, ${counts.misses} misses, clocks ${Math.round(clock.w)} and ${Math.round(clock.b)} ms`);
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    const engine = new Engine(options.engine);
    await engine.init();
    check(/^pocketknight /.test(engine.id.name ?? ''), `the engine calls itself ${engine.id.name}`);
    for (const name of ['OwnBook', 'Ponder', 'BookFile', 'Move Overhead'])
        check(engine.options.has(name), `the engine offers no option ${name}`);
    await engine.setoption('Move Overhead', '50');
    await engine.isready();

    let number = 0;
    for (const fen of OPENINGS) {
        number += 1;
        await playGame(engine, fen, options, number);
    }

    const other = new Engine(options.engine);
    await other.init();
    await other.setoption('Move Overhead', '50');
    await playPonderingGame(engine, other, OPENINGS[0], options);
    await other.quit();
    await engine.quit();

    for (const f of failures) console.log('FAILED: ' + f);
    console.log(failures.length === 0 ? 'all checks passed' : `${failures.length} checks failed`);
    process.exit(failures.length === 0 ? 0 : 1);
}

main().catch(error => {
    console.log('FAILED: ' + (error && error.stack ? error.stack : error));
    process.exit(1);
});
