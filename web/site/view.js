// Draws the page from the game: the board, the move list, the material, the evaluation, the controls.
import { pieceImage, squareNumber } from './board.js';
import {
  $, COLOUR, board, elsewhere, ending, evaluationAt, hintMove, moverOf, numberOf, other, playerToMove, rules, state, thinker,
  turn, viewPly,
} from './game.js';
import { tick } from './clock.js';
import { pgn } from './pgn.js';

const VALUES = { p: 1, n: 3, b: 3, r: 5, q: 9, k: 0 };
// What the evaluation says of a position the rules have ended: the result, and why.
const END_EVALUATION = {
  'white-mates': ['1-0', 'checkmate', 1], 'black-mates': ['0-1', 'checkmate', 0], stalemate: ['1/2-1/2', 'stalemate', 0.5],
  repetition: ['1/2-1/2', 'threefold repetition', 0.5], 'fifty-moves': ['1/2-1/2', 'fifty-move rule', 0.5],
  'insufficient-material': ['1/2-1/2', 'insufficient material', 0.5],
};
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

// Returns the position after the first ply half-moves: {squares, turn, check, fen (with the
// game's real move number), legal (its moves)}.
function positionAt(ply) {
  // Taken back and played again on the rules engine: the game itself is unchanged afterwards.
  const undone = state.moves.slice(ply);
  for (let i = 0; i < undone.length; i++) rules.undo();
  const position = rules.position();
  const fields = rules.fen().split(' ');
  fields[5] = String(numberOf(ply));
  position.fen = fields.join(' ');
  position.legal = rules.legalMoves();
  for (const move of undone) rules.play(move.uci);
  return position;
}

// Returns a move of the game as the list writes it: "12. Nf3", "12… Nf6".
function moveLabel(i) {
  return `${numberOf(i)}${moverOf(i) === 'w' ? '.' : '…'} ${state.moves[i].san}`;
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

// Shows the evaluation of the position on the board, as White sees it: the engine's last search
// of it, the result where the rules have ended the game, or that it has not been searched.
export function showEvaluation() {
  $('eval').hidden = !state.showEval;
  if (!state.showEval) return;
  const ply = viewPly ?? state.moves.length;
  const known = evaluationAt(ply);
  const end = ply === state.moves.length ? END_EVALUATION[rules.gameEnd()] : null;
  let text, share = null;
  if (known) {
    const white = known.white;
    text = `Evaluation ${scoreText(white, 'w')} (for White, depth ${known.depth})`;
    share = Math.abs(white) > rules.mateBound ? (white > 0 ? 1 : 0) : 1 / (1 + Math.exp(-white / 250));
  } else if (end) {
    text = `Evaluation ${end[0]} (${end[1]})`;
    share = end[2];
  } else {
    text = 'Evaluation: not searched in this position';
  }
  $('eval-text').textContent = text;
  $('eval').classList.toggle('unknown', share === null);
  $('eval-fill').style.width = `${((share ?? 0.5) * 100).toFixed(1)}%`;
}

// Shows or hides the thinking sign.
export function showThinking() {
  const sign = $('thinking-sign');
  if (!sign) return;
  sign.hidden = !(thinker && thinker.busy);
  sign.dataset.phase = thinker?.pausing ? 'pause' : 'search'; // the move found and held for its pause, or not yet
  if (thinker?.pausing) $('move-now').disabled = false;
}

let pgnUrl = null;
let shownView; // the review position the status line last spoke of (null: the game), to speak again when it changes

// Functions called after each redraw, for the parts of the page drawn from the game elsewhere.
export const renderHooks = [];

// Redraws the board, the move list, the result, the controls and the PGN from the game.
export function render() {
  const reviewing = viewPly !== null;
  const ply = reviewing ? viewPly : state.moves.length;
  const position = positionAt(ply);
  legal = position.legal;
  const last = state.moves[ply - 1];
  // The status line follows the position shown: it says which one under review, and the return.
  if (viewPly !== shownView) {
    const where = `${COLOUR[position.turn]} to move${position.check ? ', in check' : ''}`;
    if (reviewing) say(`Reviewing the position after ${ply === 0 ? 'no moves' : moveLabel(ply - 1)}: ${where}.`);
    else if (shownView !== undefined) say(`Back to the game: ${where}.`);
    shownView = viewPly;
  }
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
  list.replaceChildren(...state.moves.map((_, i) => {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.ply = String(i + 1);
    button.textContent = moveLabel(i);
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

  $('actions').hidden = reviewing;
  $('review-bar').hidden = !reviewing;
  $('review').disabled = state.moves.length === 0;
  $('first').disabled = ply === 0;
  $('back').disabled = ply === 0;
  $('forward').disabled = ply === state.moves.length;
  $('live').disabled = !reviewing;
  $('review-note').hidden = !reviewing;
  $('review-note').textContent = reviewing ? 'Play a move here to go on from it, or go back to the game.' : '';

  $('result').textContent = end ? end.text : '';
  $('game-over').hidden = !end || reviewing;
  $('take-back').disabled = !state.moves.some((_, i) => moverOf(i) === state.player) || elsewhere;
  $('move-now').disabled = !(thinker.canMoveNow && turn() !== state.player);
  $('resign').disabled = Boolean(end) || state.moves.length === 0 || elsewhere;
  $('offer-draw').disabled = Boolean(end) || !playerToMove() || elsewhere;
  $('hint').disabled = Boolean(end) || !playerToMove() || reviewing || elsewhere;
  if (!$('new-game-sheet').open) $('side').value = state.player; // not while the player is choosing

  $('strength').value = state.strength;
  $('book').checked = state.book;
  $('show-eval').checked = state.showEval;
  $('sound').checked = state.sound;
  if (!$('new-game-sheet').open) $('time-control').value = state.control;
  $('elsewhere').hidden = !elsewhere;
  for (const colour of ['w', 'b']) {
    $(`clock-${colour}`).hidden = !state.clock;
    $(`player-${colour}`).querySelector('.who').textContent = `${COLOUR[colour]}${colour === state.player ? ' (you)' : ''}`;
  }
  // Each side's row on its own side of the board: the player's below it, unless the board is turned.
  const top = flipped ? 'w' : 'b';
  if ($('seat-top').firstElementChild !== $(`player-${top}`)) {
    $('seat-top').append($(`player-${top}`));
    $('seat-bottom').append($(`player-${other(top)}`));
  }
  const engineRow = $(`player-${other(state.player)}`);
  if ($('engine-side').parentElement !== engineRow) engineRow.append($('engine-side'));
  showMaterial(position.squares);
  showEvaluation();
  tick();

  const text = pgn();
  if (document.activeElement !== $('pgn-text')) $('pgn-text').value = text;
  $('fen-now').value = position.fen;
  if (pgnUrl) URL.revokeObjectURL(pgnUrl);
  pgnUrl = URL.createObjectURL(new Blob([text], { type: 'application/x-chess-pgn' }));
  $('download-pgn').href = pgnUrl;
  for (const hook of renderHooks) hook();
}
