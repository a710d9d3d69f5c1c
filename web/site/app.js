// The page: one game against the engine. The rules (legal moves, SAN, the game end) come from an
// engine instance on this thread; the searching is done by another in a worker, so the page
// stays responsive. "Move now" ends that worker and plays the best move of its last finished
// iteration; a fresh worker is started for the next search.
import { BoardView, squareName, squareNumber } from './board.js';
import { Engine, compileEngine } from './engine.js';

const STORAGE_KEY = 'pocketknight-game';
const END_TEXT = {
  'white-mates': ['Checkmate. White wins.', '1-0'],
  'black-mates': ['Checkmate. Black wins.', '0-1'],
  stalemate: ['Stalemate. The game is drawn.', '1/2-1/2'],
  repetition: ['Draw by threefold repetition.', '1/2-1/2'],
  'fifty-moves': ['Draw by the fifty-move rule.', '1/2-1/2'],
};

const $ = (id) => document.getElementById(id);

const state = {
  start: null, // the FEN the game started from, null for the usual start position
  moves: [], // [{uci, san}] from the start
  player: 'w',
  flipped: false,
  strength: 't1000',
  book: true,
};

let rules; // the engine instance that knows the rules, on this thread
let legal = []; // the legal moves of the current position
let thinker; // the searching worker
let board;

// Runs the searching engine in a worker; one search at a time.
class Thinker {
  // Starts a worker with the compiled module and the book's text (empty for none).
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
    this.worker.postMessage({ type: 'init', module: this.module, book: this.bookText });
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
  }

  // Returns whether a search is running.
  get busy() {
    return this.current !== null;
  }

  // Searches the game after moves from fen (null: the start position); resolves with the move in coordinates, or null when cancelled.
  search(fen, moves, { depth, timeMs, book }, onIteration) {
    if (this.current) this.cancel();
    return new Promise((resolve) => {
      const id = this.nextId++;
      this.current = { id, resolve, last: null, onIteration };
      this.worker.postMessage({ type: 'search', id, fen, moves, depth, timeMs, book });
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

// Stores the game and the settings in local storage.
function save() {
  try {
    localStorage.setItem(STORAGE_KEY, JSON.stringify({
      start: state.start, moves: state.moves.map((m) => m.uci), player: state.player, flipped: state.flipped,
      strength: state.strength, book: state.book,
    }));
  } catch {
    // Storage may be off or full; the game goes on unsaved.
  }
}

// Restores the stored game and settings, replaying the moves as far as they are legal.
function load() {
  let saved = null;
  try {
    saved = JSON.parse(localStorage.getItem(STORAGE_KEY) || 'null');
  } catch {
    saved = null;
  }
  if (!saved || typeof saved !== 'object') return;
  if (saved.player === 'w' || saved.player === 'b') state.player = saved.player;
  state.flipped = Boolean(saved.flipped);
  if ([...$('strength').options].some((o) => o.value === saved.strength)) state.strength = saved.strength;
  if (typeof saved.book === 'boolean') state.book = saved.book;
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

// Returns the search limits of the strength setting: a depth, or a time with depth 32.
function searchLimits() {
  const value = Number(state.strength.slice(1));
  return state.strength[0] === 'd' ? { depth: value, timeMs: 0 } : { depth: 32, timeMs: value };
}

// Step 2. Drawing the page from the game.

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

// Returns the game as PGN text.
function pgn() {
  const end = rules.gameEnd();
  const result = end ? END_TEXT[end][1] : '*';
  const date = new Date().toISOString().slice(0, 10).replaceAll('-', '.');
  const you = 'You', engine = 'pocketknight';
  const lines = [
    '[Event "Casual game"]', '[Site "pocketknight in the browser"]', `[Date "${date}"]`, '[Round "-"]',
    `[White "${state.player === 'w' ? you : engine}"]`, `[Black "${state.player === 'b' ? you : engine}"]`,
    `[Result "${result}"]`,
  ];
  if (state.start) lines.push('[SetUp "1"]', `[FEN "${state.start}"]`);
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

let pgnUrl = null;

// Redraws the board, the move list, the result, the controls and the PGN from the game.
function render() {
  const position = rules.position();
  legal = rules.legalMoves();
  const last = state.moves.at(-1);
  const kingLetter = position.turn === 'w' ? 'K' : 'k';
  const check = position.check ? position.squares.indexOf(kingLetter) : -1;
  const flipped = state.flipped !== (state.player === 'b');
  board.render({
    squares: position.squares,
    flipped,
    lastMove: last ? [squareNumber(last.uci.slice(0, 2)), squareNumber(last.uci.slice(2, 4))] : null,
    check: check >= 0 ? check : null,
    description: `Board, ${position.turn === 'w' ? 'White' : 'Black'} to move${last ? `, last move ${last.san}` : ''}`,
  });

  const list = $('moves');
  list.replaceChildren(...state.moves.map((m, i) => {
    const item = document.createElement('li');
    item.textContent = `${numberOf(i)}${moverOf(i) === 'w' ? '.' : '…'} ${m.san}`;
    return item;
  }));
  list.scrollTop = list.scrollHeight; // the list scrolls, never the page

  const end = rules.gameEnd();
  $('result').textContent = end ? END_TEXT[end][0] : '';
  $('take-back').disabled = !state.moves.some((_, i) => moverOf(i) === state.player);
  $('move-now').disabled = !thinker.canMoveNow;
  $('side').value = state.player;
  $('strength').value = state.strength;
  $('book').checked = state.book;

  const text = pgn();
  $('pgn-text').value = text;
  $('fen-now').value = rules.fen();
  if (pgnUrl) URL.revokeObjectURL(pgnUrl);
  pgnUrl = URL.createObjectURL(new Blob([text], { type: 'application/x-chess-pgn' }));
  $('download-pgn').href = pgnUrl;
}

// Step 3. Moves: the player's and the engine's.

// Returns whether the game has ended.
function gameOver() {
  return rules.gameEnd() !== '';
}

// Returns whether the player may move now.
function playerToMove() {
  return turn() === state.player && !gameOver();
}

// Plays a legal move (coordinates or SAN) in the game; returns it, or null when it is illegal.
function playMove(text) {
  const move = rules.play(text);
  if (!move) return null;
  state.moves.push(move);
  return move;
}

// Saves and redraws after the game changed, and lets the engine move when it is its turn.
function afterChange() {
  save();
  render();
  if (!gameOver() && turn() !== state.player && !thinker.busy) think();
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

// Tries the player's move from the board; asks for the promotion piece when there is a choice.
async function boardMove(from, to) {
  const prefix = squareName(from) + squareName(to);
  const choices = legal.filter((m) => m.uci.startsWith(prefix));
  if (choices.length === 0) return;
  let uci = choices[0].uci;
  if (choices.length > 1) {
    const piece = await askPromotion();
    if (!piece) {
      render();
      return;
    }
    uci = prefix + piece;
  }
  playerMove(uci);
}

// Plays the player's move (coordinates or SAN); returns false, with the reason shown, when it cannot.
function playerMove(text) {
  if (gameOver()) {
    say('The game is over. Start a new game to play again.');
    return false;
  }
  if (!playerToMove()) {
    say('Please wait for the engine to move.');
    return false;
  }
  const move = playMove(text);
  if (!move) {
    say(`Illegal move: ${text}`);
    return false;
  }
  say(`You played ${move.san}.`);
  afterChange();
  return true;
}

// Asks for the promotion piece; resolves with its letter, or '' when cancelled.
function askPromotion() {
  const dialog = $('promotion');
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
      done('');
    };
    dialog.addEventListener('click', onClick);
    dialog.addEventListener('cancel', onCancel);
    dialog.showModal();
    dialog.querySelector('button').focus();
  });
}

// Step 4. The controls.

// Starts a new game from the start position.
function newGame() {
  thinker.cancel();
  rules.newGame();
  state.start = null;
  state.moves = [];
  $('thinking').textContent = '';
  say('New game.');
  afterChange();
}

// Starts a new game from the FEN text; a position the engine refuses is named and changes nothing.
function startFromFen(text) {
  const fen = text.trim();
  if (!fen) return false;
  thinker.cancel();
  const error = rules.setFen(fen);
  if (error) {
    // The game goes on as it was; the worker, stopped, picks it up again.
    say(`Not a position: ${error}`);
    afterChange();
    return false;
  }
  state.start = fen.split(/\s+/).join(' '); // as written: the engine's FEN drops the move number
  state.moves = [];
  $('thinking').textContent = '';
  say('New game from the position.');
  afterChange();
  return true;
}

// Takes moves back until the player's last move is undone and it is the player's turn again.
function takeBack() {
  thinker.cancel();
  while (state.moves.length > 0) {
    const mover = moverOf(state.moves.length - 1);
    state.moves.pop();
    rules.undo();
    if (mover === state.player) break;
  }
  say('Move taken back.');
  afterChange();
}

// Connects the move field, the buttons and the settings.
function wireControls() {
  $('move-form').addEventListener('submit', (event) => {
    event.preventDefault();
    const field = $('move');
    const text = field.value.trim();
    if (!text) return;
    if (playerMove(text)) field.value = '';
  });
  $('new-game').addEventListener('click', newGame);
  $('fen-form').addEventListener('submit', (event) => {
    event.preventDefault();
    if (startFromFen($('fen').value)) $('fen').value = '';
  });
  $('take-back').addEventListener('click', takeBack);
  $('move-now').addEventListener('click', () => thinker.moveNow());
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
  $('strength').addEventListener('change', () => {
    state.strength = $('strength').value;
    save();
  });
  $('book').addEventListener('change', () => {
    state.book = $('book').checked;
    save();
  });
  $('copy-pgn').addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(pgn());
      say('PGN copied.');
    } catch {
      $('pgn-text').select();
      say('Select the PGN text and copy it.');
    }
  });
}

// Loads the engine, restores the game and shows the page.
async function main() {
  // Kept files let the page load again without a network (not where service workers are
  // unavailable, as in a page opened from a file).
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
  const module = await compileEngine();
  rules = await Engine.create(module);
  let bookText = '';
  try {
    const response = await fetch('book.txt');
    if (response.ok) bookText = await response.text();
  } catch {
    bookText = '';
  }
  thinker = new Thinker(module, bookText);
  board = new BoardView($('board'), {
    canPick: (s) => playerToMove() && legal.some((m) => m.uci.startsWith(squareName(s))),
    targetsOf: (s) => legal.filter((m) => m.uci.startsWith(squareName(s))).map((m) => squareNumber(m.uci.slice(2, 4))),
    onMove: (from, to) => boardMove(from, to),
  });
  load();
  wireControls();
  $('loading').remove();
  $('app').hidden = false;
  document.body.dataset.ready = 'true';
  afterChange();
}

main().catch((error) => {
  console.error(error);
  $('loading').textContent = `The engine could not start: ${error.message}`;
});
