// The game's controls: new games, positions set up, take-back, resigning, a draw offer, hints.
import { squareNumber } from './board.js';
import {
  $, COLOUR, freshSeed, gameOver, lastScore, moverOf, numberOf, other, playerToMove, recordEvaluation, rules, setElsewhere,
  setHintMove, setLastScore, setViewPly, state, thinker, turn, viewPly,
} from './game.js';
import { freshClock } from './clock.js';
import { confirmDialog } from './dialogs.js';
import { afterChange, endOfGame, playerMove } from './moves.js';
import { HINT_LEVEL_DEPTH, searchLimits } from './settings.js';
import { load, save } from './storage.js';
import { render, say } from './view.js';

// The engine takes a draw from this move on when its own score is at most this (centipawns).
const DRAW_OFFER_MOVE = 30;
const DRAW_ACCEPT_SCORE = 25;

// Starts a new game from the start position.
export function newGame() {
  thinker.cancel();
  rules.newGame();
  state.start = null;
  resetGame();
  say('New game.');
  afterChange();
}

// Clears what belongs to one game: its moves, its end, its clocks, hints and review.
export function resetGame() {
  state.moves = [];
  state.seed = freshSeed();
  state.outcome = null;
  state.evaluations = [];
  state.tags = null;
  state.comment = '';
  state.notes = [];
  state.clock = freshClock();
  setViewPly(null);
  setHintMove(null);
  setLastScore(null);
  $('thinking').textContent = '';
}

// Says what was assumed of a FEN given as the board alone, from the FEN the engine took it as.
function assumedOf(completed) {
  if (!completed) return '';
  const rights = completed.split(' ')[2];
  return ` (only the board was given: White to move, castling ${rights === '-' ? 'none' : rights}, no en passant, move 1)`;
}

// Starts a new game from the FEN text (with the player on the side to move when sideToMove); a
// position the engine refuses is named and changes nothing.
export function startFromFen(text, { sideToMove = false } = {}) {
  if (!text.trim()) return false;
  thinker.cancel();
  const error = rules.setFen(text);
  if (error) {
    // The game goes on as it was; the worker, stopped, picks it up again.
    say(`Not a position: ${error}`);
    afterChange();
    return false;
  }
  state.start = rules.completed ?? text.trim(); // as written: the engine's FEN drops the move number
  resetGame();
  if (sideToMove) state.player = turn();
  $('menu').close();
  say(`New game from the position${assumedOf(rules.completed)}.`);
  afterChange();
  return true;
}

// Takes moves back until the player's last move is undone and it is the player's turn again.
function takeBack() {
  thinker.cancel();
  setViewPly(null);
  state.outcome = null;
  while (state.moves.length > 0) {
    const mover = moverOf(state.moves.length - 1);
    state.moves.pop();
    rules.undo();
    if (mover === state.player) break;
  }
  setHintMove(null);
  if (state.clock && state.clock.since !== null) state.clock.since = Date.now();
  say('Move taken back.');
  afterChange();
}

// Resigns the game for the player, after asking.
async function resign() {
  if (gameOver() || !(await confirmDialog('Resign this game?', 'Resign'))) return;
  thinker.cancel();
  const winner = other(state.player);
  state.outcome = { text: `${COLOUR[state.player]} resigned. ${COLOUR[winner]} wins.`, result: winner === 'w' ? '1-0' : '0-1' };
  endOfGame();
}

// Offers the engine a draw: it agrees from move 30 on when its own last score is level or worse.
function offerDraw() {
  if (!playerToMove()) return;
  const moveNumber = numberOf(state.moves.length);
  const own = lastScore && lastScore.colour !== state.player ? lastScore.score : null;
  if (moveNumber >= DRAW_OFFER_MOVE && own !== null && own <= DRAW_ACCEPT_SCORE) {
    state.outcome = { text: 'Draw agreed.', result: '1/2-1/2' };
    endOfGame();
    return;
  }
  say(moveNumber < DRAW_OFFER_MOVE
    ? `The engine declines: it takes a draw only from move ${DRAW_OFFER_MOVE} on.`
    : 'The engine declines the draw: it thinks it stands better.');
}

// Asks the engine for the player's best move at the strength's limits and marks it on the board.
async function showHint() {
  if (!playerToMove() || viewPly !== null) return;
  const colour = turn();
  const ply = state.moves.length;
  say('Looking for a hint…');
  // The best move, not a level's choice: at a level, a full-strength search as deep as the levels look.
  const limits = searchLimits();
  if (limits.elo) Object.assign(limits, { elo: 0, depth: HINT_LEVEL_DEPTH });
  const move = await thinker.search(state.start, state.moves.map((m) => m.uci), { ...limits, book: state.book },
    (info) => recordEvaluation(ply, info, colour));
  if (!move || state.moves.length !== ply || turn() !== colour) return;
  setHintMove([squareNumber(move.slice(0, 2)), squareNumber(move.slice(2, 4))]);
  const san = rules.lineSan([move])[0] || move;
  say(`Hint: ${san}.`);
  render();
}

// Takes the game over from another tab: the stored game is loaded here and this tab owns it.
function playHere() {
  thinker.cancel();
  setElsewhere(false);
  setViewPly(null);
  setHintMove(null);
  load();
  say('The game goes on in this tab.');
  afterChange();
}

// Connects the move field and the buttons.
export function wireControls() {
  $('move-form').addEventListener('submit', async (event) => {
    event.preventDefault();
    const field = $('move');
    const text = field.value.trim();
    if (!text) return;
    if (await playerMove(text)) field.value = '';
  });
  // The menu holds the rest; a click on its backdrop closes it, as Escape does.
  $('menu-button').addEventListener('click', () => $('menu').showModal());
  $('menu-close').addEventListener('click', () => $('menu').close());
  $('menu').addEventListener('click', (event) => {
    if (event.target === $('menu')) $('menu').close();
  });
  $('new-game').addEventListener('click', () => {
    $('menu').close();
    $('new-game-sheet').showModal();
  });
  $('over-new-game').addEventListener('click', newGame);
  $('fen-form').addEventListener('submit', (event) => {
    event.preventDefault();
    if (startFromFen($('fen').value)) $('fen').value = '';
  });
  $('take-back').addEventListener('click', takeBack);
  $('move-now').addEventListener('click', () => thinker.moveNow());
  $('hint').addEventListener('click', showHint);
  $('resign').addEventListener('click', resign);
  $('offer-draw').addEventListener('click', offerDraw);
  $('play-here').addEventListener('click', playHere);
  $('flip').addEventListener('click', () => {
    state.flipped = !state.flipped;
    save();
    render();
  });
}
