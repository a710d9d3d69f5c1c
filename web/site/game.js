// The game: its state, the parts of the page the modules share, and what follows from the moves.

export const SEED_RANGE = 2 ** 31;
const END_TEXT = {
  'white-mates': ['Checkmate. White wins.', '1-0'],
  'black-mates': ['Checkmate. Black wins.', '0-1'],
  stalemate: ['Stalemate. The game is drawn.', '1/2-1/2'],
  repetition: ['Draw by threefold repetition.', '1/2-1/2'],
  'fifty-moves': ['Draw by the fifty-move rule.', '1/2-1/2'],
  'insufficient-material': ['Draw by insufficient material: neither side can mate.', '1/2-1/2'],
};
export const COLOUR = { w: 'White', b: 'Black' };

export const $ = (id) => document.getElementById(id);
export const other = (colour) => (colour === 'w' ? 'b' : 'w');

export const state = {
  start: null, // the FEN the game started from, null for the usual start position
  moves: [], // [{uci, san}] from the start
  player: 'w',
  flipped: false,
  strength: 'l1200', // dN: depth N; tN: N ms a move; lN: the level of Elo N (0: full strength); a first visit's is in the middle
  seed: freshSeed(), // a level's choices are drawn from it and the position: one per game, so a game replays alike
  book: true,
  showEval: true,
  sound: false,
  control: '', // the time control, "minutes+seconds", '' for none
  clock: null, // {w, b: ms left when the running clock started, inc, since: when it started, or null}
  outcome: null, // an end the position does not show: {text, result} (time, resignation, agreement)
  // By half-move count, the last search of that position: {white: its score in centipawns as
  // White sees it, depth, move: its best move in coordinates}; null where none was made.
  evaluations: [],
  // An imported game's own: its tags ([[name, value]], null for a game played here), the comment
  // before its first move, and by half-move its NAGs and the comment after it ({nags, comment} or null).
  tags: null,
  comment: '',
  notes: [],
};

export let rules; // the engine instance that knows the rules, on this thread
export let thinker; // the searching worker
export let board;
export let sounds;
export let viewPly = null; // the half-move count of the position under review, null for the game itself
export let lastScore = null; // the engine's last score {score, colour (the side it searched for), depth}
export let hintMove = null; // [from, to] of a hint on the board
export let elsewhere = false; // another tab has taken this game over

// Sets the parts of the page, once it has made them.
export function setParts(parts) {
  ({ rules, thinker, board, sounds } = parts);
}

// Setters of the variables above for the other modules (an imported binding is read-only).
export function setViewPly(ply) {
  viewPly = ply;
}

export function setLastScore(score) {
  lastScore = score;
}

export function setHintMove(move) {
  hintMove = move;
}

export function setElsewhere(taken) {
  elsewhere = taken;
}

// Returns a seed for a new game's level.
export function freshSeed() {
  return Math.floor(Math.random() * SEED_RANGE);
}

// Returns who made half-move i of the game ('w' or 'b'), i = state.moves.length for the side to move.
export function moverOf(i) {
  const first = state.start ? state.start.split(' ')[1] : 'w';
  return (i % 2 === 0) === (first === 'w') ? 'w' : 'b';
}

// Returns the move number of half-move i.
export function numberOf(i) {
  const startNumber = state.start ? Number(state.start.split(' ')[5]) || 1 : 1;
  const blackFirst = moverOf(0) === 'b' ? 1 : 0;
  return startNumber + Math.floor((i + blackFirst) / 2);
}

// Keeps the score of a search of the position after ply half-moves, made for colour.
export function recordEvaluation(ply, { score, depth, pv }, colour) {
  while (state.evaluations.length < ply) state.evaluations.push(null);
  state.evaluations[ply] = { white: colour === 'w' ? score : -score, depth, move: pv[0] ?? null };
}

// Where evaluationAt looks last: the review's analysis of the position, once it has one.
let reviewed = () => null;

// Sets the lookup of the review's evaluation of the position after ply half-moves (or null).
export function setReviewedEvaluation(lookup) {
  reviewed = lookup;
}

// Returns the evaluation of the position after ply half-moves: its own search, or the search of
// the position before it when the move played there was that search's best (its score is the
// line's that goes through this position), or else the review's; null when none was made.
export function evaluationAt(ply) {
  const own = state.evaluations[ply];
  if (own) return own;
  const before = ply > 0 ? state.evaluations[ply - 1] : null;
  return before && before.move === state.moves[ply - 1]?.uci ? before : reviewed(ply);
}

// Returns the side to move.
export function turn() {
  return moverOf(state.moves.length);
}

// Returns the FEN of the game position with its real move number.
export function currentFen() {
  const fields = rules.fen().split(' ');
  fields[5] = String(numberOf(state.moves.length));
  return fields.join(' ');
}

// Returns how the game has ended, {text, result}, or null while it goes on.
export function ending() {
  if (state.outcome) return state.outcome;
  const end = rules.gameEnd();
  return end ? { text: END_TEXT[end][0], result: END_TEXT[end][1] } : null;
}

// Returns whether the game has ended.
export function gameOver() {
  return ending() !== null;
}

// Returns whether the player may move now.
export function playerToMove() {
  return turn() === state.player && !gameOver() && !elsewhere;
}
