// Moves: the player's, from the move field and the board, and the engine's.
import { squareName, squareNumber } from './board.js';
import {
  $, board, elsewhere, gameOver, playerToMove, recordEvaluation, rules, setHintMove, setLastScore, sounds, state, thinker,
  turn, viewPly,
} from './game.js';
import { punchClock, stopClock } from './clock.js';
import { goOnFromReview } from './review.js';
import { pauseOf, searchLimits } from './settings.js';
import { save } from './storage.js';
import { legal, render, say, scoreText, showEvaluation } from './view.js';

// Plays a legal move (coordinates or SAN) in the game; returns it, or null when it is illegal.
function playMove(text) {
  const mover = turn();
  const move = rules.play(text);
  if (!move) return null;
  state.moves.push(move);
  setHintMove(null);
  punchClock(mover);
  if (gameOver()) stopClock();
  sounds.play(/#$/.test(move.san) ? 'end' : /\+$/.test(move.san) ? 'check' : move.san.includes('x') ? 'capture' : 'move');
  return move;
}

// Says the game is over and stops the clocks; for ends the position does not show. What the
// status line said before belongs to the game that went on, and goes.
export function endOfGame() {
  stopClock();
  say('');
  sounds.play('end');
  save();
  render();
}

// Saves and redraws after the game changed, and lets the engine move when it is its turn.
export function afterChange() {
  // What belonged to moves taken back goes with them.
  state.evaluations.length = Math.min(state.evaluations.length, state.moves.length + 1);
  state.notes.length = Math.min(state.notes.length, state.moves.length);
  save();
  render();
  if (gameOver()) stopClock();
  if (!gameOver() && !elsewhere && turn() !== state.player && !thinker.busy) think();
}

// Has the engine search the game, shows its thinking and plays its move.
export async function think() {
  const engineColour = turn();
  const ply = state.moves.length;
  const limits = searchLimits();
  $('thinking').textContent = '';
  say('The engine is thinking…');
  const pauseMs = pauseOf(limits, rules.legalMoves());
  const move = await thinker.search(state.start, state.moves.map((m) => m.uci), { ...limits, book: state.book, pauseMs }, (info) => {
    const pv = rules.lineSan(info.pv).join(' ');
    const line = `depth ${info.depth}  ${scoreText(info.score, engineColour)}  ${info.nodes} nodes  ${pv}\n`;
    const box = $('thinking');
    box.append(line);
    box.scrollTop = box.scrollHeight;
    setLastScore({ score: info.score, colour: engineColour, depth: info.depth });
    recordEvaluation(ply, info, engineColour);
    showEvaluation();
    $('move-now').disabled = false;
  });
  $('move-now').disabled = true;
  if (move === null) return; // cancelled: whoever cancelled has redrawn the page
  const played = playMove(move);
  if (!played) {
    say(`The engine chose an illegal move (${move}).`);
    return;
  }
  say(`The engine played ${played.san}${thinker.lastWasBook ? ' (from its book)' : ''}.`);
  afterChange();
}

// Returns the moves of the shown position from square `from`, each with the square the player
// taps for it: its target, or for castling the king's own rook as well.
export function movesFrom(from) {
  const name = squareName(from);
  const out = [];
  for (const m of legal) {
    if (!m.uci.startsWith(name)) continue;
    out.push({ uci: m.uci, to: squareNumber(m.uci.slice(2, 4)) });
    if (m.san.startsWith('O-O')) {
      const rook = squareNumber((m.uci[2] === 'g' ? 'h' : 'a') + m.uci[3]);
      out.push({ uci: m.uci, to: rook });
    }
  }
  return out;
}

// Tries the player's move from the board; asks for the promotion piece when there is a choice.
export async function boardMove(from, to) {
  const choices = movesFrom(from).filter((m) => m.to === to);
  if (choices.length === 0) return;
  let uci = choices[0].uci;
  if (choices.length > 1) {
    const piece = await board.choosePromotion(to, turn());
    if (!piece) {
      render();
      return;
    }
    uci = uci.slice(0, 4) + piece;
  }
  playerMove(uci);
}

// Returns the promotion that typed text names all but its piece ("b8", "bxa8", "b7b8"): its
// move in coordinates without the piece, or null.
function promotionOf(text) {
  const bare = text.replace(/[+#]$/, '');
  const fits = legal.filter((m) => m.uci.length === 5 &&
    (m.uci.slice(0, 4) === bare || m.san.replace(/=[QRBN][+#]?$/, '') === bare));
  return fits.length > 0 && fits.every((m) => m.uci.slice(0, 4) === fits[0].uci.slice(0, 4)) ? fits[0].uci.slice(0, 4) : null;
}

// Returns move text in the forms the rules read: e2-e4 and E2E4 as e2e4, 0-0 and o-o as O-O.
export function normaliseMoveText(text) {
  const compact = text.trim().replace(/\s+/g, '');
  const castle = /^([0oO])-?\1(-?\1)?([+#])?$/.exec(compact);
  if (castle) return castle[2] ? 'O-O-O' : 'O-O';
  const coordinates = /^([a-h][1-8])[-x:]?([a-h][1-8])(=?[qrbn])?[+#]?$/i.exec(compact);
  if (coordinates) return (coordinates[1] + coordinates[2] + (coordinates[3] || '').replace('=', '')).toLowerCase();
  return compact;
}

// Plays the player's move (coordinates or SAN); returns false, with the reason shown, when it cannot.
export async function playerMove(text) {
  if (elsewhere) {
    say('This game is being played in another tab.');
    return false;
  }
  if (viewPly !== null) {
    if (!(await goOnFromReview())) return false;
  }
  if (gameOver()) {
    say('The game is over. Start a new game to play again.');
    return false;
  }
  if (!playerToMove()) {
    say('Please wait for the engine to move.');
    return false;
  }
  if (thinker.busy) thinker.cancel(); // a hint still searching
  let typed = normaliseMoveText(text);
  const promotion = promotionOf(typed);
  if (promotion) {
    const piece = await board.choosePromotion(squareNumber(promotion.slice(2, 4)), turn());
    if (!piece) {
      say('Promotion cancelled.');
      return false;
    }
    typed = promotion + piece;
  }
  const move = playMove(typed);
  if (!move) {
    say(`Illegal move: ${text}`);
    return false;
  }
  say(`You played ${move.san}.`);
  afterChange();
  return true;
}
