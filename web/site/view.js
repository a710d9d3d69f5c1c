// Draws the page from the game: the board, the move list, the material, the evaluation, the controls.
import { pieceImage, squareNumber } from './board.js';
import {
  $, COLOUR, board, currentFen, elsewhere, ending, hintMove, lastScore, moverOf, numberOf, other, playerToMove, rules,
  state, thinker, turn, viewPly,
} from './game.js';
import { tick } from './clock.js';
import { pgn } from './pgn.js';

const VALUES = { p: 1, n: 3, b: 3, r: 5, q: 9, k: 0 };
const FULL_SET = { p: 8, n: 2, b: 2, r: 2, q: 1 };

export let legal = []; // the legal moves of the current position

// Shows a short message in the status line.
export function say(text) {
  $('status').textContent = text;
}

// Returns a score of the engine's (centipawns, its own side's view) as White sees it: +0.35, #3.
export function scoreText(score, engineColour) {
  const white = engineColour === 'w' ? score : -score;
  if (Math.abs(white) > rules.mateBound) {
    const moves = Math.ceil((rules.mateScore - Math.abs(white)) / 2);
    return `${white > 0 ? '' : '-'}#${moves}`;
  }
  return (white >= 0 ? '+' : '') + (white / 100).toFixed(2);
}

// Returns the position after the first ply half-moves: {squares, turn, check}.
function positionAt(ply) {
  if (ply === state.moves.length) return rules.position();
  // Taken back and played again on the rules engine: the game itself is unchanged afterwards.
  const undone = state.moves.slice(ply);
  for (let i = 0; i < undone.length; i++) rules.undo();
  const position = rules.position();
  for (const move of undone) rules.play(move.uci);
  return position;
}

// Shows the pieces each side has taken and who is ahead in material.
function showMaterial(squares) {
  const count = { w: {}, b: {} };
  for (const letter of squares) {
    if (letter === '.') continue;
    const colour = letter === letter.toLowerCase() ? 'b' : 'w';
    const kind = letter.toLowerCase();
    count[colour][kind] = (count[colour][kind] || 0) + 1;
  }
  const material = (colour) => Object.entries(count[colour]).reduce((sum, [kind, n]) => sum + VALUES[kind] * n, 0);
  for (const colour of ['w', 'b']) {
    const box = $(`captured-${colour}`);
    const taken = other(colour);
    const images = [];
    let names = [];
    for (const kind of ['q', 'r', 'b', 'n', 'p']) {
      const missing = Math.max(0, FULL_SET[kind] - (count[taken][kind] || 0));
      for (let i = 0; i < missing; i++) images.push(pieceImage(taken === 'w' ? kind.toUpperCase() : kind));
      if (missing) names.push(`${missing} ${{ q: 'queen', r: 'rook', b: 'bishop', n: 'knight', p: 'pawn' }[kind]}${missing > 1 ? 's' : ''}`);
    }
    const lead = material(colour) - material(taken);
    if (lead > 0) {
      const advantage = document.createElement('span');
      advantage.className = 'advantage';
      advantage.textContent = `+${lead}`;
      images.push(advantage);
    }
    box.replaceChildren(...images);
    box.setAttribute('aria-label', names.length ? `has taken ${names.join(', ')}` : 'has taken nothing');
    box.setAttribute('role', 'img');
  }
}

// Shows the evaluation from the last search, as White sees it.
export function showEvaluation() {
  const shown = state.showEval && lastScore !== null;
  $('eval').hidden = !shown;
  if (!shown) return;
  const white = lastScore.colour === 'w' ? lastScore.score : -lastScore.score;
  const text = scoreText(lastScore.score, lastScore.colour);
  $('eval-text').textContent = `Evaluation ${text} (for White, depth ${lastScore.depth})`;
  const share = Math.abs(white) > rules.mateBound ? (white > 0 ? 1 : 0) : 1 / (1 + Math.exp(-white / 250));
  $('eval-fill').style.width = `${(share * 100).toFixed(1)}%`;
}

// Shows or hides the thinking sign.
export function showThinking() {
  const sign = $('thinking-sign');
  if (sign) sign.hidden = !(thinker && thinker.busy);
}

let pgnUrl = null;

// Functions called after each redraw, for the parts of the page drawn from the game elsewhere.
export const renderHooks = [];

// Redraws the board, the move list, the result, the controls and the PGN from the game.
export function render() {
  const reviewing = viewPly !== null;
  const ply = reviewing ? viewPly : state.moves.length;
  const position = positionAt(ply);
  legal = reviewing ? [] : rules.legalMoves();
  if (reviewing) {
    // Moves from the reviewed position: the rules engine is taken there for the list, and back.
    const undone = state.moves.slice(ply);
    for (let i = 0; i < undone.length; i++) rules.undo();
    legal = rules.legalMoves();
    for (const move of undone) rules.play(move.uci);
  }
  const last = state.moves[ply - 1];
  const kingLetter = position.turn === 'w' ? 'K' : 'k';
  const check = position.check ? position.squares.indexOf(kingLetter) : -1;
  const flipped = state.flipped !== (state.player === 'b');
  const end = ending();
  board.render({
    squares: position.squares,
    flipped,
    lastMove: last ? [squareNumber(last.uci.slice(0, 2)), squareNumber(last.uci.slice(2, 4))] : null,
    check: check >= 0 ? check : null,
    hint: reviewing ? null : hintMove,
    description: `Board, ${COLOUR[position.turn]} to move${position.check ? ', in check' : ''}` +
      `${last ? `, last move ${last.san}` : ''}${reviewing ? `, reviewing move ${ply} of ${state.moves.length}` : ''}`,
  });

  const list = $('moves');
  list.replaceChildren(...state.moves.map((m, i) => {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.ply = String(i + 1);
    button.textContent = `${numberOf(i)}${moverOf(i) === 'w' ? '.' : '…'} ${m.san}`;
    if (i + 1 === ply) button.setAttribute('aria-current', 'true');
    item.append(button);
    return item;
  }));
  // The list scrolls to the move shown, never the page.
  const current = list.querySelector('[aria-current="true"]');
  if (current) {
    list.scrollLeft = current.parentElement.offsetLeft + current.offsetWidth - list.clientWidth + 8;
    list.scrollTop = current.parentElement.offsetTop - list.offsetTop + current.offsetHeight - list.clientHeight + 8;
  } else {
    list.scrollLeft = 0;
    list.scrollTop = 0;
  }

  $('first').disabled = ply === 0;
  $('back').disabled = ply === 0;
  $('forward').disabled = ply === state.moves.length;
  $('live').disabled = !reviewing;
  $('review-note').hidden = !reviewing;
  $('review-note').textContent = reviewing
    ? `Reviewing: position after ${ply === 0 ? 'no moves' : `${numberOf(ply - 1)}${moverOf(ply - 1) === 'w' ? '.' : '…'} ${last.san}`}. ` +
      'Play a move here to go on from it, or go back to the game.'
    : '';

  $('result').textContent = end ? end.text : '';
  $('game-over').hidden = !end || reviewing;
  $('take-back').disabled = !state.moves.some((_, i) => moverOf(i) === state.player) || elsewhere;
  $('move-now').disabled = !(thinker.canMoveNow && turn() !== state.player);
  $('resign').disabled = Boolean(end) || state.moves.length === 0 || elsewhere;
  $('offer-draw').disabled = Boolean(end) || !playerToMove() || elsewhere;
  $('hint').disabled = Boolean(end) || !playerToMove() || reviewing || elsewhere;
  $('side').value = state.player;
  $('strength').value = state.strength;
  $('book').checked = state.book;
  $('show-eval').checked = state.showEval;
  $('sound').checked = state.sound;
  $('time-control').value = state.control;
  $('elsewhere').hidden = !elsewhere;
  for (const colour of ['w', 'b']) {
    $(`clock-${colour}`).hidden = !state.clock;
    $(`player-${colour}`).querySelector('.who').textContent = `${COLOUR[colour]}${colour === state.player ? ' (you)' : ''}`;
    // The player's own row under the other side's, as the board is turned.
    $(`player-${colour}`).style.order = (colour === 'w') !== flipped ? '2' : '1';
  }
  showMaterial(position.squares);
  showEvaluation();
  tick();

  const text = pgn();
  if (document.activeElement !== $('pgn-text')) $('pgn-text').value = text;
  $('fen-now').value = reviewing ? '' : currentFen();
  if (pgnUrl) URL.revokeObjectURL(pgnUrl);
  pgnUrl = URL.createObjectURL(new Blob([text], { type: 'application/x-chess-pgn' }));
  $('download-pgn').href = pgnUrl;
  for (const hook of renderHooks) hook();
}
