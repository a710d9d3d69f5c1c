// Game review: the engine searches every position of the game in a worker of its own
// (analyser.js), the moves are judged from its scores (classify.js), and the page shows the
// graph, each side's accuracy, the signs in the move list, the better move at a mistake and the
// reviewed PGN. The analyses are kept in local storage by position (the start and the moves to
// it), so that neither a reload nor a game cut back searches again what it has.
import { JUDGEMENTS, classifyGame, isMate, mateMoves, winChance } from './classify.js';
import { Engine } from './engine.js';
import { $, board, gameOver, moverOf, setReviewedEvaluation, setViewPly, state, thinker, viewPly } from './game.js';
import { Graph, drawArrows } from './graph.js';
import { pgn } from './pgn.js';
import { goOnFromReview } from './review.js';
import { blunderSentence, lineText } from './review-words.js';
import { render, renderHooks, say, scoreText } from './view.js';

// Nodes a position: a 40-move game in 2.6 s in chromium on a desktop, 10 s on a processor four
// times slower, as a mid-range phone's (docs/web.md).
export const REVIEW_NODES = 400000;
const KEY = 'pocketknight-review';
const BOOK_PLIES = 26; // the book answers up to ply 25

let kept = { start: null, moves: [], positions: [] }; // positions[ply]: the analysis after ply moves
let job = null; // the review running: {id, worker, start, moves}
let nextId = 1;
let bookLines = [];
let testEngine = null; // the sentences' board, apart from the game's
let graph;
let downloadUrl = null;
let open = false; // the review's part shows from the first position reviewed until the game goes on

const gameMoves = () => state.moves.map((m) => m.uci);

// Returns how many first moves two lists share.
function shared(a, b) {
  let n = 0;
  while (n < a.length && a[n] === b[n]) n++;
  return n;
}

// Keeps the analyses of the game's positions only, and stores them.
function follow() {
  const moves = gameMoves();
  const same = kept.start === state.start ? shared(kept.moves, moves) : -1;
  if (same === moves.length && kept.moves.length === same) return;
  open = false;
  kept = { start: state.start, moves, positions: kept.positions.slice(0, same + 1) };
  store();
}

function store() {
  try {
    localStorage.setItem(KEY, JSON.stringify({ ...kept, nodes: REVIEW_NODES }));
  } catch {
    // Storage off or full: a reload reviews again.
  }
}

function restore() {
  try {
    const saved = JSON.parse(localStorage.getItem(KEY));
    if (saved?.nodes === REVIEW_NODES && Array.isArray(saved.moves) && Array.isArray(saved.positions)) kept = saved;
  } catch {
    // A broken record is none.
  }
}

const analysed = () => kept.positions.filter(Boolean).length;
const complete = () => analysed() === state.moves.length + 1;

// Returns the judgements of the game's moves (classifyGame's); a move is the book's while the
// game, from the start position, begins one of the book's lines.
let bookOf = { key: null, book: [] };
function judge() {
  const moves = gameMoves(), key = `${state.start} ${moves.slice(0, BOOK_PLIES).join(' ')}`;
  if (bookOf.key !== key) {
    const book = [];
    for (let i = 0; !state.start && i < Math.min(moves.length, BOOK_PLIES); i++) {
      const line = `${moves.slice(0, i + 1).join(' ')} `;
      if (!bookLines.some((l) => `${l} `.startsWith(line))) break;
      book[i] = true;
    }
    bookOf = { key, book };
  }
  return classifyGame({ moves, positions: kept.positions, book: bookOf.book, first: moverOf(0) });
}

// Reviews the positions not analysed yet.
function start() {
  if (job || complete()) return;
  follow();
  const id = nextId++;
  const worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
  job = { id, worker, start: state.start, moves: kept.moves };
  worker.onmessage = ({ data }) => {
    if (job?.id !== id || data.id !== id) return;
    if (data.type === 'position') {
      const { ply, score, depth, pv, san, legal, end } = data;
      kept.positions[ply] = { score, depth, pv, san, legal, end };
      store();
    } else if (data.type === 'analysed') {
      stop();
      const { w, b } = judge().accuracy;
      say(`Review done. Accuracy: White ${rounded(w)}, Black ${rounded(b)}.`);
    }
    update();
  };
  worker.onerror = (event) => {
    console.error('review worker failed:', event.message);
    stop();
    update();
  };
  worker.postMessage({ type: 'init', module: thinker.module });
  worker.postMessage({ type: 'analyse', id, fen: state.start, moves: job.moves, from: analysed(), nodes: REVIEW_NODES });
  say('Reviewing the game…');
  update();
}

// Ends the running review; what it has done is kept.
function stop() {
  job?.worker.terminate();
  job = null;
}

const rounded = (accuracy) => (accuracy === null ? '–' : Math.round(accuracy));

// Returns a judgement's name, with the mate missed or allowed.
function verdict({ judgement, mate }) {
  if (!mate) return judgement.name;
  return `${judgement.name}: ${mate.kind === 'allowed' ? 'allows' : 'missed'} mate in ${mate.moves}`;
}

// Returns the score after ply as White sees it (+0.35, #3), or its end.
function outcome(ply) {
  const { score, end } = kept.positions[ply];
  if (end) return end.endsWith('-mates') ? 'Checkmate.' : 'The game is drawn.';
  return `Evaluation ${scoreText(score, moverOf(ply))}.`;
}

// Returns the game's PGN with the review: judged moves' NAGs, and after each move a comment with
// the evaluation as [%eval …] (White's, in pawns; #n for a mate) and the judgement.
export function reviewedPgn() {
  const { moves } = judge();
  return pgn((i) => {
    const after = kept.positions[i + 1], judged = moves[i];
    if (!after) return null;
    const white = moverOf(i + 1) === 'w' ? after.score : -after.score;
    const notes = after.end ? [] : [`[%eval ${isMate(white) ? `#${mateMoves(white)}` : (white / 100).toFixed(2)}]`];
    if (judged.judgement) notes.push(`${verdict(judged)}. ${kept.positions[i].san[0]} was best.`);
    return { nags: judged.judgement ? [judged.judgement.nag] : [], comment: notes.join(' ') };
  });
}

// Shares the reviewed PGN (Web Share API), or copies it where the browser cannot share.
async function share() {
  const text = reviewedPgn();
  if (navigator.share) {
    try {
      await navigator.share({ title: 'pocketknight game review', text });
      say('Reviewed game shared.');
      return;
    } catch (error) {
      if (error.name === 'AbortError') return;
    }
  }
  try {
    await navigator.clipboard.writeText(text);
    say('Reviewed game copied as PGN.');
  } catch {
    say('The reviewed game cannot be shared or copied here; download it instead.');
  }
}

function show(ply) {
  setViewPly(ply >= state.moves.length ? null : ply);
  render();
}

// Shows colour's next judged move after the position shown, from its first after its last.
function nextMistake(colour) {
  const { moves } = judge();
  const theirs = moves.flatMap((m, i) => (m.mover === colour && m.judgement ? [i + 1] : []));
  if (theirs.length) show(theirs.find((ply) => ply > (viewPly ?? state.moves.length)) ?? theirs[0]);
}

// Puts the judged moves' signs in the move list; after a redraw, keeps the move shown in view there
// (not on the worker's messages, which would take the list from under a finger moving along it).
function markMoves(moves, redrawn) {
  for (const button of $('moves').querySelectorAll('button[data-ply]')) {
    button.querySelectorAll('.sign').forEach((node) => node.remove());
    button.classList.remove(...JUDGEMENTS.map((j) => j.kind));
    const { judgement } = moves[button.dataset.ply - 1];
    if (!judgement) continue;
    button.classList.add(judgement.kind);
    button.insertAdjacentHTML('beforeend',
      `<span class="sign" aria-hidden="true">${judgement.sign}</span><span class="sign visually-hidden">, ${judgement.kind}</span>`);
  }
  const list = $('moves'), current = list.querySelector('[aria-current="true"]');
  if (!current || !redrawn) return;
  const inside = current.getBoundingClientRect(), outside = list.getBoundingClientRect();
  if (inside.right > outside.right) list.scrollLeft += inside.right - outside.right + 8;
  if (inside.bottom > outside.bottom) list.scrollTop += inside.bottom - outside.bottom + 8;
}

// Says what the review makes of the move that led to the position shown.
function describe(moves, ply) {
  const judged = moves[ply - 1];
  $('review-play').hidden = !judged?.judgement;
  if (!judged) return [];
  const before = kept.positions[ply - 1], move = state.moves[ply - 1];
  const name = judged.judgement ? verdict(judged) : judged.skipped === 'book' ? 'Book move'
    : judged.skipped === 'forced' ? 'Only move' : before.pv[0] === move.uci ? 'Best move' : 'Good move';
  const lines = [`${lineText(ply - 1, [move.san])}${judged.judgement?.sign ?? ''}: ${name}. ${outcome(ply)}`];
  if (judged.judgement) {
    lines.push(`Better: ${before.san[0]} (${scoreText(before.score, moverOf(ply - 1))}), the engine's line ${lineText(ply - 1, before.san.slice(0, 5))}.`,
      testEngine ? blunderSentence(testEngine, kept, ply - 1, judged) : '');
  }
  return lines.filter(Boolean);
}

// Redraws the review from the game and its analyses (redrawn: after the page's own redraw).
function update(redrawn = false) {
  follow();
  const done = complete(), { moves, accuracy } = judge();
  const ply = viewPly ?? state.moves.length, total = state.moves.length + 1;
  if (viewPly !== null || job) open = true;
  $('analysis').hidden = total === 1 || !open;
  $('review-start').hidden = Boolean(job) || done;
  $('review-start').textContent = analysed() ? 'Analyse the new moves' : 'Analyse the game';
  $('review-progress').hidden = !job;
  Object.assign($('review-meter'), { max: total, value: analysed() });
  $('review-count').textContent = `Reviewing: ${analysed()} of ${total} positions`;
  $('review-results').hidden = !done;
  markMoves(moves, redrawn);
  const judged = done && moves[ply - 1]?.judgement;
  drawArrows(board, judged ? [{ uci: state.moves[ply - 1].uci, kind: judged.kind }, { uci: kept.positions[ply - 1].pv[0], kind: 'better' }] : []);
  if (!done) return;
  $('review-accuracy').textContent = `Accuracy: White ${rounded(accuracy.w)}, Black ${rounded(accuracy.b)}`;
  const marks = moves.flatMap((m, i) => (m.judgement ? [{ ply: i + 1, kind: m.judgement.kind }] : []));
  const count = (kind, plural) => {
    const n = marks.filter((m) => m.kind === kind).length;
    return n === 1 ? `1 ${kind}` : `${n || 'no'} ${plural}`;
  };
  graph.draw({
    chances: kept.positions.map((p, i) => (moverOf(i) === 'w' ? winChance(p.score) : 1 - winChance(p.score))),
    marks, current: ply,
    label: `Evaluation graph, White above: ${count('blunder', 'blunders')}, ${count('mistake', 'mistakes')}, ${count('inaccuracy', 'inaccuracies')}`,
  });
  for (const c of ['w', 'b']) $(`review-next-${c}`).disabled = !moves.some((m) => m.mover === c && m.judgement);
  $('review-move').replaceChildren(...describe(moves, ply).map((text) => Object.assign(document.createElement('p'), { textContent: text })));
}

// Makes the review's part of the page and connects it.
export function wireAnalysis() {
  restore();
  // The page's own evaluation line shows the review's score of a position no game search saw.
  setReviewedEvaluation((ply) => {
    if (kept.start !== state.start || shared(kept.moves, gameMoves()) < ply) return null; // another game's
    const found = kept.positions[ply];
    if (!found || found.end || !found.pv.length) return null;
    return { white: moverOf(ply) === 'w' ? found.score : -found.score, depth: found.depth, move: found.pv[0] };
  });
  $('analysis').innerHTML = `<h2>Review</h2>
<div class="buttons"><button id="review-start" type="button">Analyse the game</button></div>
<div id="review-progress" class="review-progress" hidden><progress id="review-meter" aria-labelledby="review-count"></progress>
<span id="review-count"></span><button id="review-cancel" type="button">Cancel</button></div>
<div id="review-results" hidden><p id="review-accuracy" class="review-accuracy"></p><div id="review-graph"></div>
<div class="buttons review-next" role="group" aria-labelledby="review-next-label"><span id="review-next-label">Next mistake:</span>
<button id="review-next-w" type="button" aria-label="White's next mistake">White</button>
<button id="review-next-b" type="button" aria-label="Black's next mistake">Black</button></div>
<div id="review-move" class="review-move"></div>
<div class="buttons"><button id="review-play" type="button">Play from here</button><button id="review-share" type="button">Share</button>
<a id="review-download" class="button" href="#" download="pocketknight-review.pgn">Download reviewed PGN</a></div></div>`;
  graph = new Graph($('review-graph'), show);
  $('review-start').onclick = start;
  $('review-cancel').onclick = () => {
    stop();
    say('Review cancelled.');
    update();
  };
  for (const c of ['w', 'b']) $(`review-next-${c}`).onclick = () => nextMistake(c);
  // Back to the position before the mistake, for the player to try the better move.
  $('review-play').onclick = () => {
    setViewPly((viewPly ?? state.moves.length) - 1);
    render();
    goOnFromReview();
  };
  $('review-share').onclick = share;
  // Back to the game: the review's part goes with the review's bar.
  $('live').addEventListener('click', () => {
    open = false;
    update();
  });
  $('review-download').onclick = () => {
    if (downloadUrl) URL.revokeObjectURL(downloadUrl);
    downloadUrl = URL.createObjectURL(new Blob([reviewedPgn()], { type: 'application/x-chess-pgn' }));
    $('review-download').href = downloadUrl;
  };
  // The Review of a finished game's banner starts the engine's review too.
  $('over-review')?.addEventListener('click', () => gameOver() && start());
  thinker.bookText.then((text) => {
    bookLines = text.split('\n').map((line) => line.trim());
    bookOf.key = null;
    update();
  });
  Engine.create(thinker.module).then((engine) => {
    testEngine = engine;
    update();
  });
  // A review of moves that are no longer the game's stops.
  renderHooks.push(() => {
    if (job && (job.start !== state.start || shared(job.moves, gameMoves()) < job.moves.length)) stop();
    update(true);
  });
  update();
}
