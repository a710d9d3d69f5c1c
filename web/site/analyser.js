// The review's searches, in the worker: each position of a game at full strength, no book, under
// a node budget and no time limit, so that a position gets the same score on any machine.

// Searches the positions after plies `from` to the end of the game (fen null: the start) and
// hands each to report as {ply, score, depth, pv, san, legal, end}: the last finished
// iteration's score (for the side to move), depth and line (6 plies, as coordinates and SAN),
// the legal moves' count, and the game's end there ('' or a GAME_END name: no search).
export function analyseGame(engine, { fen, moves, from, nodes }, report) {
  const hook = engine.onIteration;
  engine.useBook(false);
  engine.setLevel(0, 0);
  try {
    for (let ply = from; ply <= moves.length; ply++) {
      if (fen) engine.setFen(fen);
      else engine.newGame(); // which also forgets what earlier searches left
      for (const move of moves.slice(0, ply)) if (!engine.play(move)) throw new Error(`worker: illegal move ${move}`);
      const end = engine.gameEnd();
      const entry = { ply, score: end.endsWith('-mates') ? -engine.mateScore : 0, depth: 0, pv: [], san: [], legal: 0, end };
      if (!end) {
        entry.legal = engine.legalMoves().length;
        engine.onIteration = ({ score, depth, pv }) => Object.assign(entry, { score, depth, pv: pv.slice(0, 6) });
        engine.search({ depth: 32, nodes });
        entry.san = engine.lineSan(entry.pv);
      }
      report(entry);
    }
  } finally {
    engine.onIteration = hook;
  }
}
