// The page: one game against the engine. The rules (legal moves, SAN, the game end) come from an
// engine instance on this thread; the searching is done by another in a worker, so the page
// stays responsive. "Move now" ends that worker and plays the best move of its last finished
// iteration; a fresh worker is started for the next search.
import { BoardView, pieceImage, squareName, squareNumber } from './board.js';
import { Engine, compileEngine } from './engine.js';
import { Sounds } from './sound.js';

const STORAGE_KEY = 'pocketknight-game';
const TAB_KEY = 'pocketknight-tab';
// The lag a move costs, kept back from each of the engine's moves on a clock (as the UCI program's default).
const MOVE_OVERHEAD_MS = 30;
// The engine takes a draw from this move on when its own score is at most this (centipawns).
const DRAW_OFFER_MOVE = 30;
const DRAW_ACCEPT_SCORE = 25;
const LOW_TIME_MS = 10000;
// "Full strength" among the levels thinks this long a move, about what it had in the 10 s + 0.1 s
// games that measured it; a hint at a level is a full-strength search this deep, as deep as the
// strongest level looks.
const FULL_LEVEL_MS = 400;
const HINT_LEVEL_DEPTH = 4;
const SEED_RANGE = 2 ** 31;
const END_TEXT = {
  'white-mates': ['Checkmate. White wins.', '1-0'],
  'black-mates': ['Checkmate. Black wins.', '0-1'],
  stalemate: ['Stalemate. The game is drawn.', '1/2-1/2'],
  repetition: ['Draw by threefold repetition.', '1/2-1/2'],
  'fifty-moves': ['Draw by the fifty-move rule.', '1/2-1/2'],
  'insufficient-material': ['Draw by insufficient material: neither side can mate.', '1/2-1/2'],
};
const COLOUR = { w: 'White', b: 'Black' };
const VALUES = { p: 1, n: 3, b: 3, r: 5, q: 9, k: 0 };
const FULL_SET = { p: 8, n: 2, b: 2, r: 2, q: 1 };

const $ = (id) => document.getElementById(id);
const other = (colour) => (colour === 'w' ? 'b' : 'w');

const state = {
  start: null, // the FEN the game started from, null for the usual start position
  moves: [], // [{uci, san}] from the start
  player: 'w',
  flipped: false,
  strength: 't1000', // dN: depth N; tN: N ms a move; lN: the level of Elo N (0: full strength)
  seed: freshSeed(), // a level's choices are drawn from it and the position: one per game, so a game replays alike
  book: true,
  showEval: true,
  sound: false,
  control: '', // the time control, "minutes+seconds", '' for none
  clock: null, // {w, b: ms left when the running clock started, inc, since: when it started, or null}
  outcome: null, // an end the position does not show: {text, result} (time, resignation, agreement)
};

let rules; // the engine instance that knows the rules, on this thread
let legal = []; // the legal moves of the current position
let thinker; // the searching worker
let board;
let sounds;
let viewPly = null; // the half-move count of the position under review, null for the game itself
let lastScore = null; // the engine's last score {score, colour (the side it searched for), depth}
let hintMove = null; // [from, to] of a hint on the board
let elsewhere = false; // another tab has taken this game over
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

// Runs the searching engine in a worker; one search at a time.
class Thinker {
  // Starts a worker with the compiled module; bookText resolves with the book's text (empty for
  // none), which searches wait for, so that the page is ready before the book has arrived.
  constructor(module, bookText) {
    this.module = module;
    this.bookText = bookText;
    this.nextId = 1;
    this.current = null; // {id, resolve, last}
    this.start();
  }

  // Starts a fresh worker and hands it the module and the book.
  start() {
    this.worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
    this.worker.onmessage = ({ data }) => this.message(data);
    this.worker.onerror = (event) => {
      console.error('engine worker failed:', event.message);
      say('The engine failed; take back or start a new game.');
      this.restart();
      this.finish(null);
    };
    this.worker.postMessage({ type: 'init', module: this.module });
    const worker = this.worker;
    this.bookText.then((book) => worker.postMessage({ type: 'book', book }));
  }

  // Passes on the current search's iterations and ends it with its move; drops stale messages.
  message(data) {
    if (!this.current || data.id !== this.current.id) return;
    if (data.type === 'iteration') {
      this.current.last = data;
      this.current.onIteration(data);
    } else if (data.type === 'best') {
      this.lastWasBook = data.book;
      this.finish(data.move);
    }
  }

  // Ends the current search with move (null when cancelled).
  finish(move) {
    const current = this.current;
    this.current = null;
    if (current) current.resolve(move);
    showThinking();
  }

  // Returns whether a search is running.
  get busy() {
    return this.current !== null;
  }

  // Searches the game after moves from fen (null: the start position); resolves with the move in coordinates, or null when cancelled.
  search(fen, moves, { depth, timeMs, elo, seed, book }, onIteration) {
    if (this.current) this.cancel();
    return new Promise((resolve) => {
      const id = this.nextId++;
      this.current = { id, resolve, last: null, onIteration };
      // After the book's text, which the worker is given first.
      this.bookText.then(() => {
        if (this.current?.id === id) this.worker.postMessage({ type: 'search', id, fen, moves, depth, timeMs, elo, seed, book });
      });
      showThinking();
    });
  }

  // Returns whether a finished iteration is there for "Move now" to play.
  get canMoveNow() {
    return Boolean(this.current && this.current.last && this.current.last.pv.length);
  }

  // Stops the search and resolves it with the best move of the last finished iteration.
  moveNow() {
    if (!this.canMoveNow) return;
    const move = this.current.last.pv[0];
    this.lastWasBook = false;
    this.restart();
    this.finish(move);
  }

  // Stops the search; it resolves with null.
  cancel() {
    if (!this.current) return;
    this.restart();
    this.finish(null);
  }

  // Ends the worker, busy or not, and starts a fresh one.
  restart() {
    this.worker.terminate();
    this.start();
  }
}

// Step 1. The game and its storage.

// Stores the game and the settings in local storage, as this tab's.
function save() {
  if (elsewhere) return;
  try {
    localStorage.setItem(STORAGE_KEY, JSON.stringify({
      start: state.start, moves: state.moves.map((m) => m.uci), player: state.player, flipped: state.flipped,
      strength: state.strength, seed: state.seed, book: state.book, showEval: state.showEval, sound: state.sound,
      control: state.control, clock: state.clock, outcome: state.outcome, owner: tabId,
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
function load() {
  const saved = stored();
  rules.newGame();
  state.start = null;
  state.moves = [];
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
  if (typeof saved.start === 'string' && rules.setFen(saved.start) === null) state.start = saved.start;
  for (const uci of Array.isArray(saved.moves) ? saved.moves : []) {
    const move = rules.play(String(uci));
    if (!move) break;
    state.moves.push(move);
  }
}

// Returns who made half-move i of the game ('w' or 'b'), i = state.moves.length for the side to move.
function moverOf(i) {
  const first = state.start ? state.start.split(' ')[1] : 'w';
  return (i % 2 === 0) === (first === 'w') ? 'w' : 'b';
}

// Returns the move number of half-move i.
function numberOf(i) {
  const startNumber = state.start ? Number(state.start.split(' ')[5]) || 1 : 1;
  const blackFirst = moverOf(0) === 'b' ? 1 : 0;
  return startNumber + Math.floor((i + blackFirst) / 2);
}

// Returns the side to move.
function turn() {
  return moverOf(state.moves.length);
}

// Returns the FEN of the game position with its real move number.
function currentFen() {
  const fields = rules.fen().split(' ');
  fields[5] = String(numberOf(state.moves.length));
  return fields.join(' ');
}

// Returns the search limits of the strength setting, within the engine's clock when there is one:
// a depth or a time at full strength, or a level, which searches within its own limits.
function searchLimits() {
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

// Step 2. The clocks.

// Returns the clock of the time control, full, not yet running; null for none.
function freshClock() {
  if (!state.control) return null;
  const [minutes, seconds] = state.control.split('+').map(Number);
  return { w: minutes * 60000, b: minutes * 60000, inc: seconds * 1000, since: null };
}

// Returns the milliseconds colour has left now.
function timeLeft(colour) {
  const clock = state.clock;
  if (!clock) return Infinity;
  const running = clock.since !== null && colour === turn() && !gameOver();
  return Math.max(0, clock[colour] - (running ? Date.now() - clock.since : 0));
}

// Charges the side that just moved (mover) for its move, adds the increment and starts the
// other clock; the first move of a game starts the clocks.
function punchClock(mover) {
  const clock = state.clock;
  if (!clock) return;
  const now = Date.now();
  const used = clock.since === null ? 0 : now - clock.since;
  clock[mover] = Math.max(0, clock[mover] - used) + clock.inc;
  clock.since = now;
}

// Stops the clocks where they stand (the game is over).
function stopClock() {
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
function tick() {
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

// Step 3. Drawing the page from the game.

// Shows a short message in the status line.
function say(text) {
  $('status').textContent = text;
}

// Returns a score of the engine's (centipawns, its own side's view) as White sees it: +0.35, #3.
function scoreText(score, engineColour) {
  const white = engineColour === 'w' ? score : -score;
  if (Math.abs(white) > rules.mateBound) {
    const moves = Math.ceil((rules.mateScore - Math.abs(white)) / 2);
    return `${white > 0 ? '' : '-'}#${moves}`;
  }
  return (white >= 0 ? '+' : '') + (white / 100).toFixed(2);
}

// Returns how the game has ended, {text, result}, or null while it goes on.
function ending() {
  if (state.outcome) return state.outcome;
  const end = rules.gameEnd();
  return end ? { text: END_TEXT[end][0], result: END_TEXT[end][1] } : null;
}

// Returns the game as PGN text.
function pgn() {
  const end = ending();
  const result = end ? end.result : '*';
  const date = new Date().toISOString().slice(0, 10).replaceAll('-', '.');
  const you = 'You', engine = 'pocketknight';
  const lines = [
    '[Event "Casual game"]', '[Site "pocketknight in the browser"]', `[Date "${date}"]`, '[Round "-"]',
    `[White "${state.player === 'w' ? you : engine}"]`, `[Black "${state.player === 'b' ? you : engine}"]`,
    `[Result "${result}"]`,
  ];
  if (state.start) lines.push('[SetUp "1"]', `[FEN "${state.start}"]`);
  if (state.control) lines.push(`[TimeControl "${state.control.replace(/^(\d+)/, (m) => String(Number(m) * 60))}"]`);
  if (state.outcome) lines.push(`[Termination "${state.outcome.text.replace(/"/g, '')}"]`);
  lines.push('');
  const words = [];
  state.moves.forEach((m, i) => {
    if (moverOf(i) === 'w') words.push(`${numberOf(i)}.`);
    else if (i === 0) words.push(`${numberOf(i)}...`);
    words.push(m.san);
  });
  words.push(result);
  let line = '';
  const body = [];
  for (const word of words) {
    if (line && line.length + word.length + 1 > 79) {
      body.push(line);
      line = word;
    } else {
      line = line ? `${line} ${word}` : word;
    }
  }
  body.push(line);
  return `${lines.join('\n')}\n${body.join('\n')}\n`;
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
function showEvaluation() {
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
function showThinking() {
  const sign = $('thinking-sign');
  if (sign) sign.hidden = !(thinker && thinker.busy);
}

let pgnUrl = null;

// Redraws the board, the move list, the result, the controls and the PGN from the game.
function render() {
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
}

// Step 4. Moves: the player's and the engine's.

// Returns whether the game has ended.
function gameOver() {
  return ending() !== null;
}

// Returns whether the player may move now.
function playerToMove() {
  return turn() === state.player && !gameOver() && !elsewhere;
}

// Plays a legal move (coordinates or SAN) in the game; returns it, or null when it is illegal.
function playMove(text) {
  const mover = turn();
  const move = rules.play(text);
  if (!move) return null;
  state.moves.push(move);
  hintMove = null;
  punchClock(mover);
  if (gameOver()) stopClock();
  sounds.play(/#$/.test(move.san) ? 'end' : /\+$/.test(move.san) ? 'check' : move.san.includes('x') ? 'capture' : 'move');
  return move;
}

// Says the game is over and stops the clocks; for ends the position does not show.
function endOfGame() {
  stopClock();
  sounds.play('end');
  save();
  render();
}

// Saves and redraws after the game changed, and lets the engine move when it is its turn.
function afterChange() {
  save();
  render();
  if (gameOver()) stopClock();
  if (!gameOver() && !elsewhere && turn() !== state.player && !thinker.busy) think();
}

// Has the engine search the game, shows its thinking and plays its move.
async function think() {
  const engineColour = turn();
  const limits = searchLimits();
  $('thinking').textContent = '';
  say('The engine is thinking…');
  const move = await thinker.search(state.start, state.moves.map((m) => m.uci), { ...limits, book: state.book }, (info) => {
    const pv = rules.lineSan(info.pv).join(' ');
    const line = `depth ${info.depth}  ${scoreText(info.score, engineColour)}  ${info.nodes} nodes  ${pv}\n`;
    const box = $('thinking');
    box.append(line);
    box.scrollTop = box.scrollHeight;
    lastScore = { score: info.score, colour: engineColour, depth: info.depth };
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
function movesFrom(from) {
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
async function boardMove(from, to) {
  const choices = movesFrom(from).filter((m) => m.to === to);
  if (choices.length === 0) return;
  let uci = choices[0].uci;
  if (choices.length > 1) {
    const piece = await askPromotion();
    if (!piece) {
      render();
      return;
    }
    uci = uci.slice(0, 4) + piece;
  }
  playerMove(uci);
}

// Returns move text in the forms the rules read: e2-e4 and E2E4 as e2e4, 0-0 and o-o as O-O.
function normaliseMoveText(text) {
  const compact = text.trim().replace(/\s+/g, '');
  const castle = /^([0oO])-?\1(-?\1)?([+#])?$/.exec(compact);
  if (castle) return castle[2] ? 'O-O-O' : 'O-O';
  const coordinates = /^([a-h][1-8])[-x:]?([a-h][1-8])(=?[qrbn])?[+#]?$/i.exec(compact);
  if (coordinates) return (coordinates[1] + coordinates[2] + (coordinates[3] || '').replace('=', '')).toLowerCase();
  return compact;
}

// Plays the player's move (coordinates or SAN); returns false, with the reason shown, when it cannot.
async function playerMove(text) {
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
  const move = playMove(normaliseMoveText(text));
  if (!move) {
    say(`Illegal move: ${text}`);
    return false;
  }
  say(`You played ${move.san}.`);
  afterChange();
  return true;
}

// Asks for the promotion piece, each choice drawn as on the board; resolves with its letter, or
// '' when cancelled.
function askPromotion() {
  const dialog = $('promotion');
  for (const button of dialog.querySelectorAll('button[value]:not([value=""])')) {
    const letter = turn() === 'w' ? button.value.toUpperCase() : button.value;
    button.querySelector('svg')?.remove();
    button.prepend(pieceImage(letter));
  }
  return showDialog(dialog, dialog.querySelector('button')).then((value) => value ?? '');
}

// Shows a modal dialog with focus on first; resolves with the value of the button chosen, or null
// when the dialog is cancelled (Escape).
function showDialog(dialog, first) {
  return new Promise((resolve) => {
    const done = (value) => {
      dialog.removeEventListener('click', onClick);
      dialog.removeEventListener('cancel', onCancel);
      dialog.close();
      resolve(value);
    };
    const onClick = (event) => {
      const button = event.target.closest('button');
      if (button) done(button.value);
    };
    const onCancel = (event) => {
      event.preventDefault();
      done(null);
    };
    dialog.addEventListener('click', onClick);
    dialog.addEventListener('cancel', onCancel);
    dialog.showModal();
    first.focus();
  });
}

// Asks a yes-or-no question in a dialog; resolves with true for yes.
function confirmDialog(text, yes) {
  const dialog = $('confirm');
  $('confirm-text').textContent = text;
  $('confirm-yes').textContent = yes;
  return showDialog(dialog, $('confirm-no')).then((value) => value === 'yes');
}

// Step 5. Review: any earlier position of the game, and going on from it.

// Shows the position after ply half-moves (the game itself at its end).
function review(ply) {
  const target = Math.max(0, Math.min(state.moves.length, ply));
  viewPly = target === state.moves.length ? null : target;
  render();
}

// Asks before the moves after the reviewed position are replaced; takes them back when the
// player agrees. Resolves with whether the game is now at the reviewed position.
async function goOnFromReview() {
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
  viewPly = null;
  if (state.clock && !gameOver()) state.clock.since = Date.now();
  // The player takes the side to move of that position.
  state.player = turn();
  afterChange();
  return true;
}

// Step 6. The controls.

// Starts a new game from the start position.
function newGame() {
  thinker.cancel();
  rules.newGame();
  state.start = null;
  resetGame();
  say('New game.');
  afterChange();
}

// Clears what belongs to one game: its moves, its end, its clocks, hints and review.
function resetGame() {
  state.moves = [];
  state.seed = freshSeed();
  state.outcome = null;
  state.clock = freshClock();
  viewPly = null;
  hintMove = null;
  lastScore = null;
  $('thinking').textContent = '';
}

// Returns a seed for a new game's level.
function freshSeed() {
  return Math.floor(Math.random() * SEED_RANGE);
}

// Says what was assumed of a FEN given as the board alone, from the FEN the engine took it as.
function assumedOf(completed) {
  if (!completed) return '';
  const rights = completed.split(' ')[2];
  return ` (only the board was given: White to move, castling ${rights === '-' ? 'none' : rights}, no en passant, move 1)`;
}

// Starts a new game from the FEN text; a position the engine refuses is named and changes nothing.
function startFromFen(text) {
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
  say(`New game from the position${assumedOf(rules.completed)}.`);
  afterChange();
  return true;
}

// Returns the SAN moves and the FEN of PGN text: tags, comments, variations, move numbers,
// annotations and the result are set aside.
function readPgn(text) {
  const fen = /\[FEN\s+"([^"]*)"\]/.exec(text)?.[1] ?? null;
  let body = text.replace(/^\s*\[[^\]]*\]\s*$/gm, ' ').replace(/\{[^}]*\}/g, ' ').replace(/;[^\n]*/g, ' ');
  // Variations, nested ones included, from the innermost out.
  while (/\([^()]*\)/.test(body)) body = body.replace(/\([^()]*\)/g, ' ');
  const words = body.split(/\s+/).filter(Boolean);
  const moves = [];
  for (const word of words) {
    const bare = word.replace(/^\d+\.(\.\.)?/, '').replace(/^\.+/, '');
    if (!bare || /^\$\d+$/.test(bare) || /^(1-0|0-1|1\/2-1\/2|\*)$/.test(bare)) continue;
    moves.push(bare.replace(/[!?]+$/, ''));
  }
  return { fen, moves };
}

// Replays a game from PGN text and goes on from its end; a move that is not legal is named and
// the game is left as it was.
function loadPgn(text) {
  const { fen, moves } = readPgn(text);
  if (moves.length === 0 && !fen) {
    say('No moves found in the PGN.');
    return false;
  }
  thinker.cancel();
  const error = fen ? rules.setFen(fen) : (rules.newGame(), null);
  const start = fen ? rules.completed ?? fen.trim() : null;
  if (error) {
    say(`The PGN's FEN is not a position: ${error}`);
    load();
    render();
    return false;
  }
  const saved = { start: state.start, moves: state.moves };
  state.start = start;
  state.moves = [];
  for (let i = 0; i < moves.length; i++) {
    const move = rules.play(normaliseMoveText(moves[i]));
    if (!move) {
      const label = `${numberOf(i)}${moverOf(i) === 'w' ? '.' : '...'} ${moves[i]}`;
      // Back to the game as it was.
      state.start = saved.start;
      state.moves = [];
      if (saved.start) rules.setFen(saved.start);
      else rules.newGame();
      for (const m of saved.moves) state.moves.push(rules.play(m.uci));
      say(`The PGN's move ${label} is not legal there; the game is unchanged.`);
      render();
      return false;
    }
    state.moves.push(move);
  }
  const kept = state.moves;
  resetGame();
  state.moves = kept;
  state.player = turn();
  say(`Loaded ${moves.length} move${moves.length === 1 ? '' : 's'} from the PGN; you play ${COLOUR[state.player]}.`);
  afterChange();
  return true;
}

// Takes moves back until the player's last move is undone and it is the player's turn again.
function takeBack() {
  thinker.cancel();
  viewPly = null;
  state.outcome = null;
  while (state.moves.length > 0) {
    const mover = moverOf(state.moves.length - 1);
    state.moves.pop();
    rules.undo();
    if (mover === state.player) break;
  }
  hintMove = null;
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
  const move = await thinker.search(state.start, state.moves.map((m) => m.uci), { ...limits, book: state.book }, () => {});
  if (!move || state.moves.length !== ply || turn() !== colour) return;
  hintMove = [squareNumber(move.slice(0, 2)), squareNumber(move.slice(2, 4))];
  const san = rules.lineSan([move])[0] || move;
  say(`Hint: ${san}.`);
  render();
}

// Takes the game over from another tab: the stored game is loaded here and this tab owns it.
function playHere() {
  thinker.cancel();
  elsewhere = false;
  viewPly = null;
  hintMove = null;
  load();
  say('The game goes on in this tab.');
  afterChange();
}

// Connects the move field, the buttons and the settings.
function wireControls() {
  $('move-form').addEventListener('submit', async (event) => {
    event.preventDefault();
    const field = $('move');
    const text = field.value.trim();
    if (!text) return;
    if (await playerMove(text)) field.value = '';
  });
  $('new-game').addEventListener('click', newGame);
  $('over-new-game').addEventListener('click', newGame);
  $('over-review').addEventListener('click', () => {
    review(0);
    $('forward').focus();
  });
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
  $('side').addEventListener('change', () => {
    state.player = $('side').value;
    if (thinker.busy && turn() === state.player) thinker.cancel();
    afterChange();
  });
  // A new strength applies at once: a running search is ended and started again under it.
  $('strength').addEventListener('change', () => {
    state.strength = $('strength').value;
    save();
    if (thinker.busy && turn() !== state.player && !gameOver()) {
      thinker.cancel();
      think();
    }
  });
  // A new clock starts a new game (a running game keeps the clock it began with).
  $('time-control').addEventListener('change', () => {
    state.control = $('time-control').value;
    if (state.moves.length === 0) {
      state.clock = freshClock();
      afterChange();
    } else {
      newGame();
    }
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
  $('moves').addEventListener('click', (event) => {
    const button = event.target.closest('button[data-ply]');
    if (button) review(Number(button.dataset.ply));
  });
  $('first').addEventListener('click', () => review(0));
  $('back').addEventListener('click', () => review((viewPly ?? state.moves.length) - 1));
  $('forward').addEventListener('click', () => review((viewPly ?? state.moves.length) + 1));
  $('live').addEventListener('click', () => review(state.moves.length));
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
  $('load-pgn').addEventListener('click', () => loadPgn($('pgn-text').value));
  $('copy-pgn').addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(pgn());
      say('PGN copied.');
    } catch {
      $('pgn-text').select();
      say('Select the PGN text and copy it.');
    }
  });
  // Another tab that saves the game takes it over; this one stops playing and says so.
  window.addEventListener('storage', (event) => {
    if (event.key !== STORAGE_KEY || elsewhere) return;
    const saved = stored();
    if (!saved || saved.owner === tabId) return;
    elsewhere = true;
    thinker.cancel();
    say('This game is being played in another tab.');
    render();
  });
}

// Loads the engine, restores the game and shows the page.
async function main() {
  // Kept files let the page load again without a network (not where service workers are
  // unavailable, as in a page opened from a file).
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
  const module = await compileEngine();
  rules = await Engine.create(module);
  const bookText = fetch('book.txt').then((response) => (response.ok ? response.text() : '')).catch(() => '');
  thinker = new Thinker(module, bookText);
  sounds = new Sounds();
  board = new BoardView($('board'), {
    canPick: (s) => (viewPly === null ? playerToMove() : !elsewhere) && movesFrom(s).length > 0,
    targetsOf: (s) => movesFrom(s).map((m) => m.to),
    onMove: (from, to) => boardMove(from, to),
  });
  load();
  sounds.enabled = state.sound;
  wireControls();
  $('loading').remove();
  $('app').hidden = false;
  document.body.dataset.ready = 'true';
  performance.mark('pocketknight-ready');
  setInterval(tick, 100);
  afterChange();
}

main().catch((error) => {
  console.error(error);
  $('loading').textContent = `The engine could not start: ${error.message}`;
});
