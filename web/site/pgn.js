// The game as PGN: written out with its tags, comments and NAGs for copying, download and
// sharing; read back from a file of one game or several to go on from its end; and the link that
// opens the page at a game's position.
import { PIECE_NAMES, squareNumber } from './board.js';
import { $, COLOUR, currentFen, ending, moverOf, numberOf, rules, state, thinker, turn } from './game.js';
import { resetGame, startFromFen } from './controls.js';
import { afterChange, normaliseMoveText } from './moves.js';
import { readGames, tagOf } from './pgnread.js';
import { load } from './storage.js';
import { render, say } from './view.js';

const ROSTER = ['Event', 'Site', 'Date', 'Round', 'White', 'Black', 'Result'];
// Tags the page writes from the game itself, whatever an imported game said.
const OWN_TAGS = new Set(['Result', 'SetUp', 'FEN']);
const LINK_KEY = '#fen=';

let games = []; // the games of the PGN text last loaded, when it held several

// Returns a tag pair, its value escaped.
function tagLine(name, value) {
  return `[${name} "${String(value).replace(/\\/g, '\\\\').replace(/"/g, '\\"')}"]`;
}

// Returns a move's NAGs and comment: an imported game's, with the review's annotation when there
// is one ({nags, comment}). The review's judgement takes the place of the move's own ($1 to $6)
// and its [%eval …] that of an imported one; an imported comment the review writes again (a
// reviewed game loaded back) is not repeated.
function noteOf(note, review) {
  if (!review) return note ?? { nags: [], comment: '' };
  const nags = (note?.nags ?? []).filter((nag) => !review.nags.length || nag > 6);
  const own = (note?.comment ?? '').replace(/\s*\[%eval [^\]]*\]\s*/g, ' ').trim();
  const comment = own && !review.comment.includes(own) ? `${review.comment} ${own}`.trim() : review.comment;
  return { nags: [...nags, ...review.nags], comment };
}

// Returns the game as PGN text: an imported game's own tags and comments, else the page's;
// annotate(i), when given, returns the review's {nags, comment} for move i (or null).
export function pgn(annotate = () => null) {
  const end = ending();
  const result = end ? end.result : '*';
  const date = new Date().toISOString().slice(0, 10).replaceAll('-', '.');
  const you = 'You', engine = 'pocketknight';
  const tags = new Map([
    ['Event', 'Casual game'], ['Site', 'pocketknight in the browser'], ['Date', date], ['Round', '-'],
    ['White', state.player === 'w' ? you : engine], ['Black', state.player === 'b' ? you : engine],
  ]);
  if (state.tags) {
    tags.clear();
    for (const name of ROSTER) tags.set(name, '?');
    for (const [name, value] of state.tags) if (!OWN_TAGS.has(name)) tags.set(name, value);
  }
  tags.set('Result', result);
  if (state.start) tags.set('SetUp', '1').set('FEN', state.start);
  if (state.control) tags.set('TimeControl', state.control.replace(/^(\d+)/, (m) => String(Number(m) * 60)));
  if (state.outcome && !state.outcome.imported) tags.set('Termination', state.outcome.text);
  const lines = [...tags].map(([name, value]) => tagLine(name, value));
  lines.push('');
  const words = [];
  const comment = (text) => {
    if (text) words.push(...`{${text.replace(/}/g, ')')}}`.split(' '));
  };
  comment(state.comment);
  let commented = false; // Black's move after a comment is numbered again
  state.moves.forEach((m, i) => {
    if (moverOf(i) === 'w') words.push(`${numberOf(i)}.`);
    else if (i === 0 || commented) words.push(`${numberOf(i)}...`);
    words.push(m.san);
    const note = noteOf(state.notes[i], annotate(i));
    words.push(...note.nags.map((nag) => `$${nag}`));
    comment(note.comment);
    commented = Boolean(note.comment);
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

// Says why a move of PGN text cannot be played in the rules engine's position, or returns null
// when it names one legal move (a move that would fit several is refused, not guessed).
function fault(text) {
  const end = rules.gameEnd();
  if (end) return 'the game had already ended';
  const san = normaliseMoveText(text).replace(/[+#]+$/, '');
  if (/^O-O(-O)?$/.test(san)) {
    return rules.legalMoves().some((move) => move.san.replace(/[+#]$/, '') === san) ? null : 'castling that way is not allowed here';
  }
  const m = /^([KQRBN])?([a-h])?([1-8])?x?([a-h][1-8])(=?[QRBNqrbn])?$/.exec(san) ??
    /^()([a-h])([1-8])([a-h][1-8])([qrbn])?$/.exec(san);
  if (!m) return 'it is not a move as SAN or coordinates write one';
  const [, piece = '', file, rank, target, promotion] = m;
  const { squares, turn: colour } = rules.position();
  const letter = colour === 'w' ? (piece || 'P') : (piece || 'P').toLowerCase();
  const fits = rules.legalMoves().filter((move) => move.uci.slice(2, 4) === target &&
    squares[squareNumber(move.uci.slice(0, 2))] === letter &&
    (!file || move.uci[0] === file) && (!rank || move.uci[1] === rank));
  const name = `${COLOUR[colour].toLowerCase()} ${PIECE_NAMES[letter.toLowerCase()]}`;
  if (fits.length === 0) return `no ${name} can move to ${target}`;
  if (fits.some((move) => move.uci.length === 5) && !promotion) return 'a pawn that reaches the last rank needs the piece it becomes';
  const sans = [...new Set(fits.filter((move) => !promotion || move.uci[4] === promotion.at(-1).toLowerCase()).map((move) => move.san))];
  if (sans.length > 1) return `it could be ${sans.sort().join(' or ')}`;
  return sans.length === 1 ? null : `no ${name} can move so`;
}

// Puts the game back as it was before a PGN that failed.
function restore(saved) {
  state.start = saved.start;
  state.moves = [];
  if (saved.start) rules.setFen(saved.start);
  else rules.newGame();
  for (const m of saved.moves) state.moves.push(rules.play(m.uci));
}

// Replays a game read from PGN and goes on from its end, with its tags, comments and NAGs; a move
// that is not legal is named with the reason, and the game is left as it was.
function loadGame(game) {
  const fen = tagOf(game, 'FEN');
  thinker.cancel();
  const error = fen ? rules.setFen(fen) : (rules.newGame(), null);
  if (error) {
    say(`The PGN's FEN is not a position: ${error}`);
    load();
    render();
    return false;
  }
  const saved = { start: state.start, moves: state.moves };
  state.start = fen ? rules.completed ?? fen.trim() : null;
  state.moves = [];
  for (let i = 0; i < game.moves.length; i++) {
    const reason = fault(game.moves[i].san);
    const move = reason ? null : rules.play(normaliseMoveText(game.moves[i].san));
    if (!move) {
      const label = `${numberOf(i)}${moverOf(i) === 'w' ? '.' : '...'} ${game.moves[i].san}`;
      restore(saved);
      say(`The PGN's move ${label} is not legal there: ${reason ?? 'the rules refuse it'}. The game is unchanged.`);
      render();
      return false;
    }
    state.moves.push(move);
  }
  const kept = state.moves;
  resetGame();
  state.moves = kept;
  state.tags = game.tags.filter(([name]) => name !== 'SetUp' && name !== 'FEN');
  state.comment = game.comment;
  state.notes = game.moves.map((m) => (m.nags.length || m.comment ? { nags: m.nags, comment: m.comment } : null));
  state.player = turn();
  // A result the position does not show (a resignation, a draw agreed) ends the game as written.
  if (game.result && game.result !== '*' && !rules.gameEnd()) {
    state.outcome = { text: tagOf(game, 'Termination') || `The game ended ${game.result}.`, result: game.result, imported: true };
  }
  const n = kept.length;
  const aside = game.variations ? ` ${game.variations} variation${game.variations > 1 ? 's were' : ' was'} set aside.` : '';
  $('menu').close();
  say(`Loaded ${n} move${n === 1 ? '' : 's'} from the PGN; ${state.outcome ? `it ended ${game.result}` : `you play ${COLOUR[state.player]}`}.${aside}`);
  afterChange();
  return true;
}

// Returns a game's name for the list of a file's games: "Kasparov – Topalov, Wijk aan Zee 1999, 1-0".
function gameName(game) {
  const known = (name) => {
    const value = tagOf(game, name);
    return value && value !== '?' ? value : null;
  };
  const players = `${known('White') ?? '?'} – ${known('Black') ?? '?'}`;
  const where = [known('Event'), known('Date')?.replace(/\.\?\?/g, '')].filter(Boolean).join(' ');
  const n = game.moves.length;
  return `${players}${where ? `, ${where}` : ''}: ${game.result ?? '*'}, ${n} half-move${n === 1 ? '' : 's'}`;
}

// Shows the games of PGN text to choose from (none: the list goes).
function listGames() {
  $('pgn-games').hidden = games.length === 0;
  $('pgn-game-list').replaceChildren(...games.map((game, i) => {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.game = String(i);
    button.textContent = `${i + 1}. ${gameName(game)}`;
    item.append(button);
    return item;
  }));
}

// Loads PGN text: its game, or when it holds several, the list to choose one from.
function loadPgn(text) {
  const read = readGames(text);
  games = read.length > 1 ? read : [];
  listGames();
  if (read.length === 0 || (read.length === 1 && read[0].moves.length === 0 && !tagOf(read[0], 'FEN'))) {
    say('No moves found in the PGN.');
    return false;
  }
  if (read.length > 1) {
    say(`The PGN holds ${read.length} games: choose one.`);
    $('pgn-game-list').querySelector('button').focus();
    return false;
  }
  return loadGame(read[0]);
}

// Returns the link that opens the page at the game's position.
export function positionLink() {
  return `${location.href.split('#')[0]}${LINK_KEY}${encodeURIComponent(currentFen())}`;
}

// Shares the PGN and the link: the system's own sharing where the browser has it, else a copy.
async function share() {
  const text = pgn(), url = positionLink();
  if (navigator.share) {
    try {
      await navigator.share({ title: 'A game of chess against pocketknight', text, url });
      say('Shared.');
      return;
    } catch (error) {
      if (error.name === 'AbortError') return; // the player changed their mind
    }
  }
  try {
    await navigator.clipboard.writeText(`${text}\n${url}\n`);
    say('The PGN and a link to the position are copied.');
  } catch {
    $('pgn-text').select();
    say('Select the PGN text and copy it.');
  }
}

// Opens the position of a shared link, if the page was opened by one; the link then goes from the
// address, so that a reload keeps the game that follows.
export function openLinkedPosition() {
  if (!location.hash.startsWith(LINK_KEY)) return;
  const fen = decodeURIComponent(location.hash.slice(LINK_KEY.length));
  history.replaceState(null, '', location.href.split('#')[0]);
  startFromFen(fen, { sideToMove: true });
}

// Connects the PGN's buttons.
export function wirePgn() {
  $('load-pgn').addEventListener('click', () => loadPgn($('pgn-text').value));
  $('pgn-game-list').addEventListener('click', (event) => {
    const button = event.target.closest('button[data-game]');
    if (button) loadGame(games[Number(button.dataset.game)]);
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
  $('share').addEventListener('click', share);
}
