// The engine's thinking off the page's thread. Messages in: {type: 'init', module} once, then
// {type: 'book', book} with the book's text, then {type: 'search', id, fen, moves, depth, timeMs,
// elo, seed, book} (fen null for the start position, elo 0 for full strength). Messages out:
// {type: 'ready'}, {type: 'iteration', id, ...} per finished iteration and {type: 'best', id,
// move, book, nodes}. A review: {type: 'analyse', id, fen, moves, from, nodes} answered by
// {type: 'position', id, ...} for each position from ply `from` on (analyser.js), then
// {type: 'analysed', id}.
import { Engine } from './engine.js';

let ready = null;
let engine = null;
let searchId = 0;

// Makes the engine from the module and says it is ready.
async function setUp({ module }) {
  engine = await Engine.create(module, (info) => postMessage({ type: 'iteration', id: searchId, ...info }));
  postMessage({ type: 'ready' });
}

onmessage = async ({ data }) => {
  if (data.type === 'init') {
    ready = setUp(data);
    return;
  }
  await ready;
  if (data.type === 'book') {
    if (data.book) engine.setBookText(data.book);
  } else if (data.type === 'search') {
    searchId = data.id;
    if (data.fen) {
      const error = engine.setFen(data.fen);
      if (error) throw new Error(`worker: bad position ${data.fen}: ${error}`);
    } else {
      engine.newGame();
    }
    for (const move of data.moves) {
      if (!engine.play(move)) throw new Error(`worker: illegal move in the game: ${move}`);
    }
    engine.useBook(Boolean(data.book));
    engine.setLevel(data.elo || 0, data.seed || 0);
    const best = engine.search({ depth: data.depth, timeMs: data.timeMs });
    postMessage({ type: 'best', id: data.id, ...best });
  } else if (data.type === 'analyse') {
    const { analyseGame } = await import('./analyser.js'); // a review's worker only
    analyseGame(engine, data, (entry) => postMessage({ type: 'position', id: data.id, ...entry }));
    postMessage({ type: 'analysed', id: data.id });
  }
};
