// The review's judgement of moves from fixed scores, in Node.js: the win-chance scale, the
// thresholds, mates missed and allowed, the moves not judged and the accuracy.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  JUDGEMENTS, MATE_SCORE, classifyGame, judgementOf, moveAccuracy, winChance,
} from '../site/classify.js';

const mateIn = (plies) => MATE_SCORE - plies; // for the side to move
const matedIn = (plies) => -(MATE_SCORE - plies);
// A position's analysis: its score for the side to move, the engine's line and the legal moves.
const at = (score, best = 'a1a2', legal = 20) => ({ score, pv: [best], legal });
// Judges one move, played from a position scored `before` to one scored `after` (each for its
// side to move); options: the move, the engine's best, the legal moves, a book move.
function judgeOne(before, after, { move = 'e2e4', best = 'd2d4', legal = 20, book = false } = {}) {
  return classifyGame({ moves: [move], positions: [at(before, best, legal), at(after)], book: [book] }).moves[0];
}
const sign = (judged) => judged.judgement?.sign ?? '';

describe('the win-chance scale', () => {
  test('an even game is 50 %, symmetric, rising with the score, a mate 0 or 1', () => {
    assert.equal(winChance(0), 0.5);
    for (const cp of [35, 100, 500, 2000]) {
      assert.ok(Math.abs(winChance(cp) + winChance(-cp) - 1) < 1e-12);
      assert.ok(winChance(cp) > winChance(cp - 1));
    }
    assert.ok(Math.abs(winChance(100) - 0.591) < 0.001, 'a pawn up');
    assert.equal(winChance(mateIn(5)), 1);
    assert.equal(winChance(matedIn(4)), 0);
  });

  test('the thresholds are in one table, worst first, each with its sign and NAG', () => {
    assert.deepEqual(JUDGEMENTS.map((j) => [j.sign, j.nag]), [['??', 4], ['?', 2], ['?!', 6]]);
    for (const [loss, expected] of [[0, null], [5.99, null], [6, '?!'], [11.99, '?!'], [12, '?'], [19.99, '?'], [20, '??'], [100, '??']]) {
      assert.equal(judgementOf(loss)?.sign ?? null, expected, `a loss of ${loss}`);
    }
  });
});

describe('a move judged from the scores before and after it', () => {
  const cases = [
    { name: 'from -8 to -11 in a lost game is no blunder', before: -800, after: 1100, expected: '' },
    { name: 'from +8 to +6 in a won game is not even an inaccuracy', before: 800, after: -600, expected: '' },
    { name: 'from level to -2 is a blunder', before: 0, after: 200 + 40, expected: '??' },
    { name: 'from level to -1 is an inaccuracy', before: 0, after: 100, expected: '?!' },
    { name: 'from level to -1.5 is a mistake', before: 0, after: 150, expected: '?' },
    { name: 'a better score after the move is no loss', before: 20, after: -60, expected: '' },
    { name: "the engine's own move loses nothing whatever the next search says", before: 50, after: 400, move: 'd2d4', expected: '' },
    { name: 'a move that mates loses nothing', before: mateIn(1), after: matedIn(0), move: 'h5f7', best: 'h5f7', expected: '' },
  ];
  for (const c of cases) {
    test(c.name, () => {
      const judged = judgeOne(c.before, c.after, c);
      assert.equal(sign(judged), c.expected, `loss ${judged.loss}`);
      assert.equal(judged.mate, null);
    });
  }

  const mates = [
    { name: 'allowing a mate from a level game is a blunder', before: 30, after: mateIn(3), expected: '??', mate: { kind: 'allowed', moves: 2 } },
    { name: 'allowing a mate in a game already lost is a mistake', before: -1500, after: mateIn(1), expected: '?', mate: { kind: 'allowed', moves: 1 } },
    { name: 'missing a mate that leaves a won game is an inaccuracy', before: mateIn(3), after: -1500, expected: '?!', mate: { kind: 'missed', moves: 2 } },
    { name: 'missing a mate for a level game is a blunder', before: mateIn(1), after: 0, expected: '??', mate: { kind: 'missed', moves: 1 } },
    { name: 'a longer mate is no missed mate', before: mateIn(3), after: matedIn(6), expected: '', mate: null },
    { name: 'a quicker mate against a side already mated is no mate allowed', before: matedIn(6), after: mateIn(1), expected: '', mate: null },
  ];
  for (const c of mates) {
    test(c.name, () => {
      const judged = judgeOne(c.before, c.after);
      assert.equal(sign(judged), c.expected);
      assert.deepEqual(judged.mate, c.mate);
    });
  }

  test('a book move and a forced move are not judged, nor counted in the accuracy', () => {
    for (const [options, skipped] of [[{ book: true }, 'book'], [{ legal: 1 }, 'forced']]) {
      const game = classifyGame({ moves: ['e2e4'], positions: [at(0, 'd2d4', options.legal), at(900)], book: [Boolean(options.book)] });
      assert.deepEqual(game.moves[0], { mover: 'w', loss: null, judgement: null, mate: null, skipped });
      assert.deepEqual(game.accuracy, { w: null, b: null });
    }
  });

  test('a move whose positions are not analysed yet is not judged', () => {
    const game = classifyGame({ moves: ['e2e4', 'e7e5'], positions: [at(0), at(0)] });
    assert.equal(game.moves[1].loss, null);
    assert.equal(game.accuracy.b, null);
  });
});

describe('accuracy', () => {
  test('each move 100 at no loss, e^(-loss/20) times 100 for a loss; each side the mean of its own', () => {
    assert.equal(moveAccuracy(0), 100);
    assert.ok(Math.abs(moveAccuracy(20) - 100 / Math.E) < 1e-9);
    // Black moves first here: its two moves are the engine's; White's gives away three pawns.
    const game = classifyGame({
      first: 'b',
      moves: ['a7a6', 'a2a3', 'h7h6'],
      positions: [at(0, 'a7a6'), at(0, 'e2e4'), at(300, 'h7h6'), at(0)],
    });
    assert.deepEqual(game.moves.map((m) => m.mover), ['b', 'w', 'b']);
    assert.equal(game.accuracy.b, 100);
    assert.equal(game.accuracy.w, moveAccuracy(100 * (0.5 - winChance(-300))));
    const blunder = classifyGame({ moves: ['e2e4'], positions: [at(0), at(mateIn(1))] });
    assert.ok(Math.abs(blunder.accuracy.w - moveAccuracy(50)) < 1e-9);
  });
});
