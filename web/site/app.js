// The page: one game against the engine. The rules (legal moves, SAN, the game end) come from an
// engine instance on this thread; the searching is done by another in a worker, so the page
// stays responsive. "Move now" ends that worker and plays the best move of its last finished
// iteration; a fresh worker is started for the next search.
import { BoardView } from './board.js';
import { Engine, compileEngine } from './engine.js';
import { Sounds } from './sound.js';
import { $, elsewhere, playerToMove, setParts, state, viewPly } from './game.js';
import { tick } from './clock.js';
import { wireControls } from './controls.js';
import { afterChange, boardMove, movesFrom } from './moves.js';
import { openLinkedPosition, wirePgn } from './pgn.js';
import { wireReview } from './review.js';
import { wireSettings } from './settings.js';
import { load, watchOtherTabs } from './storage.js';
import { Thinker } from './thinker.js';

// Kept files let the page open at once on any network, or none (not where service workers are
// unavailable, as in a page opened from a file). The service worker says when it has kept a new
// version; the page then offers a reload, and so it does when a new service worker takes over.
function watchForUpdates() {
  if (!('serviceWorker' in navigator)) return;
  const container = navigator.serviceWorker;
  const offer = () => {
    $('update').hidden = false;
  };
  container.addEventListener('message', (event) => {
    if (event.data?.type === 'updated') offer();
  });
  const hadController = Boolean(container.controller);
  container.addEventListener('controllerchange', () => {
    if (hadController) offer();
  });
  container.startMessages();
  container.controller?.postMessage({ type: 'updated?' });
  container.register('sw.js').catch(() => {});
  $('reload').addEventListener('click', () => location.reload());
}

// Loads the engine, restores the game and shows the page.
async function main() {
  watchForUpdates();
  const module = await compileEngine();
  const rules = await Engine.create(module);
  const bookText = fetch('book.txt').then((response) => (response.ok ? response.text() : '')).catch(() => '');
  const thinker = new Thinker(module, bookText);
  const sounds = new Sounds();
  const board = new BoardView($('board'), {
    canPick: (s) => (viewPly === null ? playerToMove() : !elsewhere) && movesFrom(s).length > 0,
    targetsOf: (s) => movesFrom(s).map((m) => m.to),
    onMove: (from, to) => boardMove(from, to),
  });
  setParts({ rules, thinker, board, sounds });
  load();
  sounds.enabled = state.sound;
  wireControls();
  wireSettings();
  wireReview();
  wirePgn();
  watchOtherTabs();
  $('loading').remove();
  $('app').hidden = false;
  document.body.dataset.ready = 'true';
  performance.mark('pocketknight-ready');
  setInterval(tick, 100);
  afterChange();
  openLinkedPosition();
  // The review's modules, which playing does not need, load once the page is ready.
  import('./analysis.js').then(({ wireAnalysis }) => wireAnalysis()).catch((error) => console.error(error));
}

main().catch((error) => {
  console.error(error);
  $('loading').textContent = `The engine could not start: ${error.message}`;
});
