// The game as PGN: written out for copying and download, and read back to go on from its end.
import { $, COLOUR, ending, moverOf, numberOf, rules, state, thinker, turn } from './game.js';
import { resetGame } from './controls.js';
import { afterChange, normaliseMoveText } from './moves.js';
import { load } from './storage.js';
import { render, say } from './view.js';

// Returns the game as PGN text; annotate(i), when given, returns the words that follow move i
// (NAGs such as $2, comments in braces).
export function pgn(annotate = () => []) {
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
  let commented = false; // Black's move after a comment is numbered again
  state.moves.forEach((m, i) => {
    if (moverOf(i) === 'w') words.push(`${numberOf(i)}.`);
    else if (i === 0 || commented) words.push(`${numberOf(i)}...`);
    const extra = annotate(i);
    words.push(m.san, ...extra);
    commented = extra.some((word) => word.startsWith('{'));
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

// Connects the PGN's buttons.
export function wirePgn() {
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
}
