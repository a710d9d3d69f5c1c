// One plain sentence for a blunder, only where a cheap test on the board proves it: the mate it
// allows or misses, the line played out to the mate; or the piece it leaves undefended, taken by
// the engine's reply with nothing to take back, worth at least half of what the move lost (a pawn
// or a small piece is not then the reason). Otherwise nothing.
import { PIECE_NAMES, squareNumber } from './board.js';
import { moverOf, numberOf } from './game.js';

const VALUES = { n: 300, b: 300, r: 500, q: 900 };

// Returns SAN moves played from the position after ply, numbered: "3… Qe7 4. Nc3".
export function lineText(ply, sans) {
  return sans.map((san, k) => (moverOf(ply + k) === 'w' ? `${numberOf(ply + k)}. ${san}` : k ? san : `${numberOf(ply)}… ${san}`)).join(' ');
}

// Plays the game (start, moves) to ply on engine, then the moves of line; false when one is not legal.
function reach(engine, { start, moves }, ply, line = []) {
  if (start) engine.setFen(start);
  else engine.newGame();
  return [...moves.slice(0, ply), ...line].every((move) => engine.play(move));
}

// Returns the sentence for move `index` of the game, judged as judged, or ''.
export function blunderSentence(engine, game, index, judged) {
  if (judged.judgement?.kind !== 'blunder') return '';
  const before = game.positions[index], after = game.positions[index + 1];
  if (judged.mate) {
    const { kind, moves: n } = judged.mate;
    const [ply, { pv, san }] = kind === 'allowed' ? [index + 1, after] : [index, before];
    const line = pv.slice(0, 2 * n - 1);
    if (line.length < 2 * n - 1 || !reach(engine, game, ply, line) || !engine.gameEnd().endsWith('-mates')) return '';
    const text = lineText(ply, san.slice(0, line.length));
    return kind === 'allowed' ? `This allows mate in ${n}: ${text}.` : `Mate in ${n} was there: ${text}.`;
  }
  const reply = after.pv[0];
  if (!reply || !reach(engine, game, index + 1)) return '';
  const square = reply.slice(2, 4), taken = engine.position().squares[squareNumber(square)];
  const own = moverOf(index) === 'w' ? /^[NBRQ]$/ : /^[nbrq]$/;
  if (!own.test(taken) || 2 * VALUES[taken.toLowerCase()] < before.score + after.score || !engine.play(reply)) return '';
  if (engine.legalMoves().some((m) => m.uci.slice(2, 4) === square)) return '';
  return `This leaves the ${PIECE_NAMES[taken.toLowerCase()]} on ${square} undefended: ${lineText(index + 1, after.san.slice(0, 1))} takes it.`;
}
