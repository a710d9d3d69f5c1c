// Review: any earlier position of the game, and going on from it.
import { $, gameOver, rules, setViewPly, state, thinker, turn, viewPly } from './game.js';
import { confirmDialog } from './dialogs.js';
import { afterChange } from './moves.js';
import { render } from './view.js';

// Shows the position after ply half-moves (the game itself at its end).
function review(ply) {
  const target = Math.max(0, Math.min(state.moves.length, ply));
  setViewPly(target === state.moves.length ? null : target);
  render();
}

// Asks before the moves after the reviewed position are replaced; takes them back when the
// player agrees. Resolves with whether the game is now at the reviewed position.
export async function goOnFromReview() {
  const ply = viewPly;
  const later = state.moves.length - ply;
  if (!(await confirmDialog(`Play from here? The ${later} later move${later > 1 ? 's' : ''} of the game will be replaced.`, 'Replace them'))) {
    return false;
  }
  thinker.cancel();
  while (state.moves.length > ply) {
    state.moves.pop();
    rules.undo();
  }
  state.outcome = null;
  setViewPly(null);
  if (state.clock && !gameOver()) state.clock.since = Date.now();
  // The player takes the side to move of that position.
  state.player = turn();
  afterChange();
  return true;
}

// Connects the review's buttons, the move list and the keys that step through the game.
export function wireReview() {
  $('over-review').addEventListener('click', () => {
    review(0);
    $('forward').focus();
  });
  // The toolbar's Review steps back one move; the review bar takes its place, and gives it back.
  $('review').addEventListener('click', () => {
    review(state.moves.length - 1);
    $(viewPly === 0 ? 'forward' : 'back').focus();
  });
  $('moves').addEventListener('click', (event) => {
    const button = event.target.closest('button[data-ply]');
    if (button) review(Number(button.dataset.ply));
  });
  $('first').addEventListener('click', () => review(0));
  $('back').addEventListener('click', () => review((viewPly ?? state.moves.length) - 1));
  $('forward').addEventListener('click', () => review((viewPly ?? state.moves.length) + 1));
  $('live').addEventListener('click', () => {
    review(state.moves.length);
    $('review').focus();
  });
  // The arrow keys, Home and End step through the game, but not while typing or on the board.
  document.addEventListener('keydown', (event) => {
    if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.target.closest('input, textarea, select, dialog, #board')) return;
    const ply = viewPly ?? state.moves.length;
    const steps = { ArrowLeft: ply - 1, ArrowRight: ply + 1, Home: 0, End: state.moves.length };
    if (!(event.key in steps)) return;
    event.preventDefault();
    review(steps[event.key]);
  });
}
