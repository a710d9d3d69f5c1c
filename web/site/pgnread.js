// PGN as databases and players write it, read into games: tag pairs (several on a line, escaped
// quotes and brackets in their values), '%' escape lines, comments in braces and after ';', NAGs
// and the marks '!', '?', '!!', '??', '!?', '?!', variations (counted and set aside), a result or
// '*', and several games in one text. The moves are kept as written; the rules judge them later.

// The marks and the NAGs they stand for.
const MARKS = { '!': 1, '?': 2, '!!': 3, '??': 4, '!?': 5, '?!': 6 };
const RESULTS = new Set(['1-0', '0-1', '1/2-1/2', '*']);
const TAG = /\[\s*([A-Za-z0-9_]+)\s*"((?:[^"\\]|\\.)*)"\s*\]/y;
const WORD = /[^\s{}();[\]]+/y;

// Returns the games of PGN text, each {tags: [[name, value]], comment (before the first move),
// moves: [{san, nags, comment}], result (null when none was written), variations (how many were
// set aside)}.
export function readGames(text) {
  const games = [];
  let game = null;
  let depth = 0; // of variations
  const open = () => (game ??= { tags: [], comment: '', moves: [], result: null, variations: 0 });
  const close = () => {
    if (game && (game.moves.length || game.tags.length)) games.push(game);
    game = null;
  };
  // A comment goes with the move before it, or before the first move with the game.
  const annotate = (comment) => {
    if (depth > 0 || !comment) return;
    const last = open().moves.at(-1);
    if (last) last.comment = last.comment ? `${last.comment} ${comment}` : comment;
    else game.comment = game.comment ? `${game.comment} ${comment}` : comment;
  };
  let i = 0;
  while (i < text.length) {
    const c = text[i];
    const lineStart = i === 0 || text[i - 1] === '\n';
    if (c === '%' && lineStart) {
      i = lineEnd(text, i);
    } else if (/\s/.test(c)) {
      i++;
    } else if (c === '{') {
      const end = text.indexOf('}', i + 1);
      const stop = end < 0 ? text.length : end;
      annotate(text.slice(i + 1, stop).replace(/\s+/g, ' ').trim());
      i = stop + 1;
    } else if (c === ';') {
      const end = lineEnd(text, i);
      annotate(text.slice(i + 1, end).trim());
      i = end;
    } else if (c === '(') {
      if (depth++ === 0) open().variations++;
      i++;
    } else if (c === ')') {
      depth = Math.max(0, depth - 1);
      i++;
    } else if (c === '[' && depth === 0) {
      // A tag pair after the moves begins the next game.
      if (game && (game.moves.length || game.result)) close();
      TAG.lastIndex = i;
      const tag = TAG.exec(text);
      if (tag) {
        open().tags.push([tag[1], tag[2].replace(/\\(["\\])/g, '$1')]);
        i = TAG.lastIndex;
      } else {
        open().moves.push({ san: text.slice(i, lineEnd(text, i)).trim(), nags: [], comment: '' }); // named as the move at fault
        i = lineEnd(text, i);
      }
    } else {
      WORD.lastIndex = i;
      const word = WORD.exec(text)?.[0] ?? c;
      i += word.length;
      if (depth === 0) readWord(word);
    }
  }
  close();
  return games;

  // A move number, a move with its mark, a NAG, a mark alone or the result.
  function readWord(word) {
    if (RESULTS.has(word)) {
      open().result = word;
      close();
      return;
    }
    const bare = word.replace(/^\d+\.+/, '').replace(/^\.+/, '');
    if (!bare || /^\d+$/.test(bare)) return;
    const last = open().moves.at(-1);
    const nag = /^\$(\d+)$/.exec(bare);
    if (nag || MARKS[bare]) {
      if (last) last.nags.push(nag ? Number(nag[1]) : MARKS[bare]);
      return;
    }
    const [, san, mark] = /^(.*?)([!?]{1,2})?$/.exec(bare);
    game.moves.push({ san, nags: MARKS[mark] ? [MARKS[mark]] : [], comment: '' });
  }
}

// Returns the index of the end of the line that i is on.
function lineEnd(text, i) {
  const end = text.indexOf('\n', i);
  return end < 0 ? text.length : end;
}

// Returns the value of a game's tag, or null.
export function tagOf(game, name) {
  return game.tags.find(([tag]) => tag === name)?.[1] ?? null;
}
