// A UCI client library nobody here wrote (node-uci, from npm) drives pocketknight-uci through
// games on a real clock from FEN positions: the engine plays both sides, every few moves it
// analyses with go infinite until stop, and chess.js (another independent library) checks that
// every move it gives is legal. The clock is the wall time from go to bestmove as this client
// sees it; a side whose clock falls below zero has lost on time.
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

async function main() {
    const options = parseArguments(process.argv.slice(2));
    const engine = new Engine(options.engine);
    await engine.init();
    check(/^pocketknight /.test(engine.id.name ?? ''), `the engine calls itself ${engine.id.name}`);
    for (const name of ['OwnBook', 'BookFile', 'Move Overhead'])
        check(engine.options.has(name), `the engine offers no option ${name}`);
    await engine.setoption('Move Overhead', '50');
    await engine.isready();

    let number = 0;
    for (const fen of OPENINGS) {
        number += 1;
        await playGame(engine, fen, options, number);
    }
    await engine.quit();

    for (const f of failures) console.log('FAILED: ' + f);
    console.log(failures.length === 0 ? 'all checks passed' : `${failures.length} checks failed`);
    process.exit(failures.length === 0 ? 0 : 1);
}

main().catch(error => {
    console.log('FAILED: ' + (error && error.stack ? error.stack : error));
    process.exit(1);
});
