// Compares pocketknight-perft --divide, its make/unmake check on, with chess.js, an independent
// move generator, on positions reached by seeded random play from the start position and from
// Kiwipete. Exits 1 on the first disagreement or failed check, naming the FEN and the moves whose
// counts differ, or when the positions did not exercise castling, en passant and promotion.
//
// usage: node crosscheck.mjs --perft PATH/pocketknight-perft --modules DIR [--positions N] [--seed S]
//   DIR holds node_modules/chess.js (npm install --prefix DIR chess.js)
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const KIWIPETE = 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1';

function parseArguments(argv) {
    const options = { positions: 40, seed: 20261222 };
    for (let i = 0; i < argv.length; i += 2) {
        const [name, value] = [argv[i], argv[i + 1]];
        if (value === undefined) throw new Error(`${name} needs a value`);
        if (name === '--perft') options.perft = value;
        else if (name === '--modules') options.modules = value;
        else if (name === '--positions') options.positions = Number(value);
        else if (name === '--seed') options.seed = Number(value);
        else throw new Error(`unknown option ${name}`);
    }
    if (!options.perft || !options.modules) throw new Error('--perft and --modules are required');
    return options;
}

// A small seeded generator (mulberry32), so that a failing run can be repeated exactly.
function seededRandom(seed) {
    let a = seed >>> 0;
    return () => {
        a = (a + 0x6d2b79f5) >>> 0;
        let t = a;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}

// The engine's coordinate text of a chess.js move: e2e4, e7e8=q.
const moveText = (m) => m.from + m.to + (m.promotion ? '=' + m.promotion : '');

// Plays random moves from fen, preferring pawn moves so that pawns reach the last rank, and
// returns every position passed on the way.
function randomGame(Chess, fen, plies, random) {
    const game = new Chess(fen);
    const seen = [];
    for (let i = 0; i < plies && !game.isGameOver(); ++i) {
        const moves = game.moves({ verbose: true });
        const pawnMoves = moves.filter((m) => m.piece === 'p');
        const pool = pawnMoves.length > 0 && random() < 0.45 ? pawnMoves : moves;
        game.move(pool[Math.floor(random() * pool.length)]);
        seen.push(game.fen());
    }
    return seen;
}

const isCastling = (m) => m.flags.includes('k') || m.flags.includes('q');
const isEnPassant = (m) => m.flags.includes('e');
const isPromotion = (m) => m.promotion !== undefined;

// Returns chess.js's leaf count below each legal root move of fen.
function referenceDivide(Chess, fen, depth) {
    const game = new Chess(fen);
    const counts = new Map();
    for (const m of game.moves({ verbose: true })) {
        game.move(m);
        counts.set(moveText(m), depth > 1 ? game.perft(depth - 1) : 1);
        game.undo();
    }
    return counts;
}

// Returns the engine's leaf count below each legal root move of fen, and its total.
function engineDivide(perft, fen, depth) {
    let out;
    try {
        out = execFileSync(perft, [fen, String(depth), '--divide', '--check'],
            { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
    } catch (error) {
        if (error.status === undefined || error.status === null) throw error;  // could not run it at all
        return { failure: `exit status ${error.status}: ${String(error.stderr).trim()}` };
    }
    const lines = out.trim().split('\n');
    const total = Number(lines.pop());
    const counts = new Map();
    for (const line of lines) {
        const [move, n] = line.split(': ');
        counts.set(move, Number(n));
    }
    return { counts, total };
}

// Returns the lines that describe where the two divides disagree.
function disagreements(engine, reference) {
    const lines = [];
    for (const [move, n] of reference)
        if (!engine.counts.has(move)) lines.push(`  ${move}: missing in the engine (chess.js ${n})`);
        else if (engine.counts.get(move) !== n) lines.push(`  ${move}: engine ${engine.counts.get(move)}, chess.js ${n}`);
    for (const [move, n] of engine.counts)
        if (!reference.has(move)) lines.push(`  ${move}: engine ${n}, not a legal move for chess.js`);
    let sum = 0;
    for (const n of engine.counts.values()) sum += n;
    if (sum !== engine.total) lines.push(`  the engine's total ${engine.total} is not the sum of its lines ${sum}`);
    return lines;
}

function main() {
    const options = parseArguments(process.argv.slice(2));
    const require = createRequire(path.join(path.resolve(options.modules), 'package.json'));
    const { Chess } = require('chess.js');
    const random = seededRandom(options.seed);

    // Half the positions from each start, taken from long random games; in turn a position where
    // en passant, promotion or castling is possible is preferred when the game passed one.
    const positions = [];
    const kinds = [isEnPassant, isPromotion, isCastling];
    for (const [index, start] of [START, KIWIPETE].entries()) {
        const wanted = Math.ceil(options.positions / 2) - (index === 1 ? options.positions % 2 : 0);
        const before = positions.length;
        while (positions.length - before < wanted) {
            const seen = randomGame(Chess, start, 40 + Math.floor(random() * 120), random);
            if (seen.length === 0) continue;
            const kind = kinds[positions.length % kinds.length];
            const special = seen.filter((fen) => new Chess(fen).moves({ verbose: true }).some(kind));
            const pool = special.length > 0 ? special : seen;
            positions.push(pool[Math.floor(random() * pool.length)]);
        }
    }

    const covered = { castling: 0, 'en passant': 0, promotion: 0 };
    let leaves = 0;
    for (const [i, fen] of positions.entries()) {
        const depth = i % 2 === 0 ? 3 : 2;
        for (const m of new Chess(fen).moves({ verbose: true })) {
            if (isCastling(m)) ++covered.castling;
            if (isEnPassant(m)) ++covered['en passant'];
            if (isPromotion(m)) ++covered.promotion;
        }
        const reference = referenceDivide(Chess, fen, depth);
        const engine = engineDivide(options.perft, fen, depth);
        if (engine.failure) {
            console.error(`ENGINE FAILED at depth ${depth}: ${fen}\n  ${engine.failure}`);
            process.exit(1);
        }
        const lines = disagreements(engine, reference);
        if (lines.length > 0) {
            console.error(`MISMATCH at depth ${depth}: ${fen}\n${lines.join('\n')}`);
            process.exit(1);
        }
        leaves += engine.total;
    }
    console.log(`${positions.length} positions agree with chess.js (${leaves} leaves, seed ${options.seed}); ` +
        `root moves seen: ${Object.entries(covered).map(([k, n]) => `${k} ${n}`).join(', ')}`);
    const missing = Object.entries(covered).filter(([, n]) => n === 0).map(([k]) => k);
    if (missing.length > 0) {
        console.error(`the positions held no root move of this kind: ${missing.join(', ')}; try another --seed`);
        process.exit(1);
    }
}

try {
    main();
} catch (error) {
    console.error(`crosscheck: ${error.message}`);
    process.exit(2);
}
