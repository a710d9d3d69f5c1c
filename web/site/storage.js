// The game and the settings kept in local storage, and which tab plays the game.
import { $, SEED_RANGE, elsewhere, rules, setElsewhere, state, thinker } from './game.js';
import { freshClock } from './clock.js';
import { render, say } from './view.js';

const STORAGE_KEY = 'pocketknight-game';
const TAB_KEY = 'pocketknight-tab';

const tabId = (() => {
  try {
    let id = sessionStorage.getItem(TAB_KEY);
    if (!id) {
      id = Math.random().toString(36).slice(2);
      sessionStorage.setItem(TAB_KEY, id);
    }
    return id;
  } catch {
    return Math.random().toString(36).slice(2);
  }
})();

// Stores the game and the settings in local storage, as this tab's.
export function save() {
  if (elsewhere) return;
  try {
    localStorage.setItem(STORAGE_KEY, JSON.stringify({
      start: state.start, moves: state.moves.map((m) => m.uci), player: state.player, flipped: state.flipped,
      strength: state.strength, seed: state.seed, book: state.book, showEval: state.showEval, sound: state.sound,
      control: state.control, clock: state.clock, outcome: state.outcome, evaluations: state.evaluations, tags: state.tags,
      comment: state.comment, notes: state.notes, owner: tabId,
    }));
  } catch {
    // Storage may be off or full; the game goes on unsaved.
  }
}

// Returns the stored game, or null.
function stored() {
  try {
    const saved = JSON.parse(localStorage.getItem(STORAGE_KEY) || 'null');
    return saved && typeof saved === 'object' ? saved : null;
  } catch {
    return null;
  }
}

// Restores the stored game and settings, replaying the moves as far as they are legal.
export function load() {
  const saved = stored();
  rules.newGame();
  state.start = null;
  state.moves = [];
  state.evaluations = [];
  state.tags = null;
  state.comment = '';
  state.notes = [];
  if (!saved) return;
  if (saved.player === 'w' || saved.player === 'b') state.player = saved.player;
  state.flipped = Boolean(saved.flipped);
  if ([...$('strength').options].some((o) => o.value === saved.strength)) state.strength = saved.strength;
  if (Number.isInteger(saved.seed) && saved.seed >= 0 && saved.seed < SEED_RANGE) state.seed = saved.seed;
  if (typeof saved.book === 'boolean') state.book = saved.book;
  if (typeof saved.showEval === 'boolean') state.showEval = saved.showEval;
  if (typeof saved.sound === 'boolean') state.sound = saved.sound;
  if ([...$('time-control').options].some((o) => o.value === saved.control)) state.control = saved.control;
  const clock = saved.clock;
  state.clock = state.control && clock && Number.isFinite(clock.w) && Number.isFinite(clock.b) && Number.isFinite(clock.inc)
    ? { w: clock.w, b: clock.b, inc: clock.inc, since: Number.isFinite(clock.since) ? clock.since : null } : freshClock();
  state.outcome = saved.outcome && typeof saved.outcome.text === 'string' ? saved.outcome : null;
  const valid = (e) => e && Number.isFinite(e.white) && Number.isInteger(e.depth) && (e.move === null || typeof e.move === 'string');
  state.evaluations = Array.isArray(saved.evaluations) ? saved.evaluations.map((e) => (valid(e) ? e : null)) : [];
  const text = (value) => typeof value === 'string';
  if (Array.isArray(saved.tags) && saved.tags.every((t) => Array.isArray(t) && t.length === 2 && t.every(text))) state.tags = saved.tags;
  if (text(saved.comment)) state.comment = saved.comment;
  const note = (n) => n && Array.isArray(n.nags) && n.nags.every(Number.isInteger) && text(n.comment);
  state.notes = Array.isArray(saved.notes) ? saved.notes.map((n) => (note(n) ? n : null)) : [];
  if (typeof saved.start === 'string' && rules.setFen(saved.start) === null) state.start = saved.start;
  for (const uci of Array.isArray(saved.moves) ? saved.moves : []) {
    const move = rules.play(String(uci));
    if (!move) break;
    state.moves.push(move);
  }
}

// Another tab that saves the game takes it over; this one stops playing and says so.
export function watchOtherTabs() {
  window.addEventListener('storage', (event) => {
    if (event.key !== STORAGE_KEY || elsewhere) return;
    const saved = stored();
    if (!saved || saved.owner === tabId) return;
    setElsewhere(true);
    thinker.cancel();
    say('This game is being played in another tab.');
    render();
  });
}
