// The settings: the search limits the strength and the clock give, and the controls that set them.
import { $, gameOver, rules, sounds, state, thinker, turn } from './game.js';
import { timeLeft } from './clock.js';
import { newGame } from './controls.js';
import { think } from './moves.js';
import { save } from './storage.js';
import { render, showEvaluation } from './view.js';

// The lag a move costs, kept back from each of the engine's moves on a clock (as the UCI program's default).
const MOVE_OVERHEAD_MS = 30;
// "Full strength" among the levels thinks this long a move, no less than it had in the 10 s + 0.1 s
// games that measured it (0.22 s on average, 0.4 s the longest); a hint at a level is a
// full-strength search this deep, as deep as the strongest level looks.
const FULL_LEVEL_MS = 400;
export const HINT_LEVEL_DEPTH = 5;
// A level shows its move after a pause a person might take: longer with more moves to weigh and
// more captures among them, within its clock.
const PAUSE_MS = { least: 400, most: 1500, perMove: 30, freeMoves: 8, perCapture: 60 };

// Returns how long a level's move waits before it is shown, in a position with these legal moves
// ([{san}]): none at full strength or for a depth or a time, which keep their own pace.
export function pauseOf(limits, legalMoves) {
  if (!limits.elo) return 0;
  const captures = legalMoves.filter((m) => m.san.includes('x')).length;
  const ms = PAUSE_MS.least + PAUSE_MS.perMove * Math.max(0, legalMoves.length - PAUSE_MS.freeMoves) + PAUSE_MS.perCapture * captures;
  const pause = Math.min(PAUSE_MS.most, ms);
  return state.clock ? Math.min(pause, limits.timeMs) : pause;
}

// Returns the search limits of the strength setting, within the engine's clock when there is one:
// a depth or a time at full strength, or a level, which searches within its own limits.
export function searchLimits() {
  const kind = state.strength[0];
  const value = Number(state.strength.slice(1));
  const limits = kind === 'd' ? { depth: value, timeMs: 0, elo: 0 }
    : kind === 't' ? { depth: 32, timeMs: value, elo: 0 }
      : { depth: 32, timeMs: value === 0 ? FULL_LEVEL_MS : 0, elo: value };
  limits.seed = state.seed;
  if (state.clock) {
    const colour = turn();
    const budget = Math.max(1, rules.timeBudget(timeLeft(colour), state.clock.inc, MOVE_OVERHEAD_MS));
    limits.timeMs = limits.timeMs > 0 ? Math.min(limits.timeMs, budget) : budget;
  }
  return limits;
}

// Connects the settings.
export function wireSettings() {
  // A new strength applies at once: a running search is ended and started again under it.
  $('strength').addEventListener('change', () => {
    state.strength = $('strength').value;
    save();
    if (thinker.busy && turn() !== state.player && !gameOver()) {
      thinker.cancel();
      think();
    }
  });
  // The New game sheet: its side and clock start the game it begins (and are kept for the next).
  $('start-game').addEventListener('click', () => {
    state.player = $('side').value;
    state.control = $('time-control').value;
    $('new-game-sheet').close();
    newGame();
  });
  $('cancel-game').addEventListener('click', () => {
    $('new-game-sheet').close();
    render();
  });
  $('book').addEventListener('change', () => {
    state.book = $('book').checked;
    save();
  });
  $('show-eval').addEventListener('change', () => {
    state.showEval = $('show-eval').checked;
    save();
    showEvaluation();
  });
  $('sound').addEventListener('change', () => {
    state.sound = $('sound').checked;
    sounds.enabled = state.sound;
    if (state.sound) sounds.play('move');
    save();
  });
}
