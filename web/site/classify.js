// The review's judgement of moves from the engine's scores: the win chance a move gives away
// against the engine's best, its sign, the mates missed or allowed, each side's accuracy. Pure:
// Node.js runs it as it is.

// Scores are centipawns for the side to move; a mate n plies away is MATE_SCORE - n for the side
// that mates, and any score past MATE_BOUND either way is a mate (the engine API's scale).
export const MATE_SCORE = 10000;
const MATE_BOUND = 9000;
const SLOPE = 0.00368208; // of the logistic: a pawn up wins 59 %, a rook up 86 %

// The judgements, worst first: the least loss of win chance (points of 100) for each.
export const JUDGEMENTS = [
  { kind: 'blunder', name: 'Blunder', sign: '??', nag: 4, loss: 20 },
  { kind: 'mistake', name: 'Mistake', sign: '?', nag: 2, loss: 12 },
  { kind: 'inaccuracy', name: 'Inaccuracy', sign: '?!', nag: 6, loss: 6 },
];
// Allowing a mate is a blunder, a mistake if the side's chance was already under this; missing
// one is at least an inaccuracy.
const HOPELESS = 10;
const ACCURACY_SCALE = 20; // a move's accuracy is 100 e^(-loss / ACCURACY_SCALE)

export const isMate = (score) => Math.abs(score) > MATE_BOUND;

// Returns the moves to the mate of a mate score, negative when the side to move is mated.
export const mateMoves = (score) => Math.sign(score) * Math.ceil((MATE_SCORE - Math.abs(score)) / 2);

// Returns the side to move's chance to win, 0 to 1.
export function winChance(score) {
  return isMate(score) ? Number(score > 0) : 1 / (1 + Math.exp(-SLOPE * score));
}

export const moveAccuracy = (loss) => 100 * Math.exp(-loss / ACCURACY_SCALE);

export const judgementOf = (loss) => JUDGEMENTS.find((j) => loss >= j.loss) ?? null;

// Judges a game's moves. positions[i]: the analysis of the position before move i ({score, pv,
// legal}, null until done); book[i]: whether move i is the book's; first: who made move 0.
// Returns {moves: [{mover, loss, judgement, mate, skipped}], accuracy: {w, b}}: mate
// {kind: 'missed' | 'allowed', moves} or null; skipped 'book' or 'forced' (one legal move),
// never judged nor counted; accuracy each side's mean over its judged moves (null for none).
export function classifyGame({ moves, positions, book = [], first = 'w' }) {
  const sums = { w: [0, 0], b: [0, 0] };
  const judged = moves.map((uci, i) => {
    const mover = (i % 2 === 0) === (first === 'w') ? 'w' : 'b';
    const entry = { mover, loss: null, judgement: null, mate: null, skipped: null };
    const before = positions[i], after = positions[i + 1];
    if (book[i]) entry.skipped = 'book';
    else if (before?.legal === 1) entry.skipped = 'forced';
    if (entry.skipped || !before || !after) return entry;
    // The engine's own move loses nothing, whatever the next search makes of it.
    const played = before.pv[0] === uci ? before.score : -after.score;
    entry.loss = 100 * Math.max(0, winChance(before.score) - winChance(played));
    entry.judgement = judgementOf(entry.loss);
    const mating = (score) => isMate(score) && score > 0, mated = (score) => isMate(score) && score < 0;
    if (mated(played) && !mated(before.score)) {
      entry.mate = { kind: 'allowed', moves: -mateMoves(played) };
      entry.judgement = JUDGEMENTS[100 * winChance(before.score) >= HOPELESS ? 0 : 1];
    } else if (mating(before.score) && !mating(played)) {
      entry.mate = { kind: 'missed', moves: mateMoves(before.score) };
      entry.judgement ??= JUDGEMENTS[2];
    }
    sums[mover][0] += moveAccuracy(entry.loss);
    sums[mover][1] += 1;
    return entry;
  });
  const mean = ([total, count]) => (count ? total / count : null);
  return { moves: judged, accuracy: { w: mean(sums.w), b: mean(sums.b) } };
}
