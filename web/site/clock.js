// The clocks of a game with a time control: the time left, its display and the flag's fall.
import { $, COLOUR, elsewhere, gameOver, other, rules, state, thinker, turn } from './game.js';
import { endOfGame } from './moves.js';

const LOW_TIME_MS = 10000;

// Returns the clock of the time control, full, not yet running; null for none.
export function freshClock() {
  if (!state.control) return null;
  const [minutes, seconds] = state.control.split('+').map(Number);
  return { w: minutes * 60000, b: minutes * 60000, inc: seconds * 1000, since: null };
}

// Returns the milliseconds colour has left now.
export function timeLeft(colour) {
  const clock = state.clock;
  if (!clock) return Infinity;
  const running = clock.since !== null && colour === turn() && !gameOver();
  return Math.max(0, clock[colour] - (running ? Date.now() - clock.since : 0));
}

// Charges the side that just moved (mover) for its move, adds the increment and starts the
// other clock; the first move of a game starts the clocks.
export function punchClock(mover) {
  const clock = state.clock;
  if (!clock) return;
  const now = Date.now();
  const used = clock.since === null ? 0 : now - clock.since;
  clock[mover] = Math.max(0, clock[mover] - used) + clock.inc;
  clock.since = now;
}

// Stops the clocks where they stand (the game is over).
export function stopClock() {
  const clock = state.clock;
  if (!clock || clock.since === null) return;
  const colour = turn();
  clock[colour] = Math.max(0, clock[colour] - (Date.now() - clock.since));
  clock.since = null;
}

// Returns a clock's time as m:ss, with tenths under ten seconds.
function clockText(ms) {
  if (ms < LOW_TIME_MS) return `0:0${(Math.floor(ms / 100) / 10).toFixed(1)}`.replace(/^0:0(\d\d)/, '0:$1');
  const seconds = Math.ceil(ms / 1000);
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

// Shows both clocks, and ends the game when the running one has run out.
export function tick() {
  if (!state.clock || elsewhere) return; // a tab that gave the game up shows its clocks as they were
  for (const colour of ['w', 'b']) {
    const node = $(`clock-${colour}`);
    const left = timeLeft(colour);
    node.textContent = clockText(left);
    node.classList.toggle('running', state.clock.since !== null && colour === turn() && !gameOver());
    node.classList.toggle('low', left < LOW_TIME_MS);
  }
  if (!gameOver() && state.clock.since !== null && timeLeft(turn()) <= 0) flagFall(turn());
}

// Ends the game on time: the side whose flag fell loses, unless the other cannot mate.
function flagFall(colour) {
  thinker.cancel();
  stopClock();
  state.clock[colour] = 0;
  const winner = other(colour);
  state.outcome = rules.cannotMate(winner)
    ? { text: `${COLOUR[colour]} lost on time, but ${COLOUR[winner]} cannot mate: the game is drawn.`, result: '1/2-1/2' }
    : { text: `${COLOUR[colour]} lost on time. ${COLOUR[winner]} wins.`, result: winner === 'w' ? '1-0' : '0-1' };
  endOfGame();
}
