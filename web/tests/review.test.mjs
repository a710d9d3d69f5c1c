// The game review in the page (Debian's chromium, headless, on a clock the test controls): the
// judgements of a table of games checked against hand-verified ones, the sentences for blunders,
// the scores the same as the native UCI program's, the progress, Cancel and a page that answers
// meanwhile, the results kept over a reload, the graph, the next mistake, the arrows, "Play from
// here", and the reviewed game as PGN by Share, copy and download.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import { after, before, describe, test } from 'node:test';
import { FORTY_MOVES, nativeAnalysis, openMenu, openPage, sharedBrowser } from './harness.mjs';

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const REVIEW_KEY = 'pocketknight-review';
const REVIEW_NODES = 400000;
const PHONE = { width: 360, height: 740 };
const DESKTOP = { width: 1366, height: 768 };
const QUICK = { player: 'w', strength: 'd1', book: false, moves: [] };
// 1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6: White mates with Qxf7.
const SCHOLAR = ['e2e4', 'e7e5', 'd1h5', 'b8c6', 'f1c4', 'g8f6'];
// Every move's sign, checked by hand: a list of the signs the move may have, '' for none.
const GAMES = [
  {
    name: 'a short game with a blunder that allows mate',
    saved: { moves: [...SCHOLAR, 'h5f7'] },
    // 2. Qh5 brings the queen out early for nothing (the engine: -0.3 against +0.4 after Nc3).
    signs: ['', '', '?!', '', '', '??', ''],
    verdicts: { '1. e4': 'Book move', '3… Nf6': 'Blunder: allows mate in 1', '4. Qxf7#': 'Best move' },
    words: { '3… Nf6': 'This allows mate in 1: 4. Qxf7#.' },
  },
  {
    name: 'a mate missed, and the queen with it',
    saved: { moves: [...SCHOLAR, 'b1c3', 'f6h5'] },
    signs: ['', '', '?!', '', '', '??', '??', ''],
    verdicts: { '4. Nc3': 'Blunder: missed mate in 1' },
    words: { '4. Nc3': 'Mate in 1 was there: 4. Qxf7#.' },
  },
  {
    name: 'a game from a FEN: a rook put where the king takes it',
    saved: { start: '8/8/4k3/R7/8/8/8/7K w - - 0 1', moves: ['a5e5', 'e6e5'] },
    signs: ['??', ''],
    verdicts: { '1. Re5+': 'Blunder' },
    words: { '1. Re5+': 'This leaves the rook on e5 undefended: 1… Kxe5 takes it.' },
  },
  {
    // The Blackburne Shilling gambit's trap, imported: 3… Nd4 gives a pawn for nothing (4. Nxe5
    // wins it), 5. Nxf7 loses to Qxg2 and the rook, 7. Be2 allows the mate that 7. Qe2 would stop.
    name: 'an imported PGN',
    pgn: '[Event "Club game"]\n[White "A"]\n[Black "B"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bc4 Nd4 {the Blackburne Shilling} ' +
      '4. Nxe5 Qg5 5. Nxf7 Qxg2 6. Rf1 (6. d3) Qxe4+ 7. Be2 Nf3# 0-1',
    // 6. Rf1 or d3: the rook is lost either way; the engine's budget prefers d3 by a little.
    signs: ['', '', '', '', '', '?', '', '', '??', '', ['', '?!'], '', '??', ''],
    verdicts: { '3… Nd4': 'Mistake', '7. Be2': 'Blunder: allows mate in 1' },
    // 5. Nxf7's reply takes a pawn, not the reason for the blunder: no sentence.
    words: { '5. Nxf7': '', '7. Be2': 'This allows mate in 1: 7… Nf3#.' },
  },
];

const shared = sharedBrowser(before, after);

// Counts, from the next load on, the workers the page starts and the reviews it asks them for
// (the ply each starts from).
async function watchWorkers(page) {
  await page.context().addInitScript(() => {
    window.workers = 0;
    window.reviewsFrom = [];
    const PageWorker = window.Worker;
    window.Worker = class extends PageWorker {
      constructor(...args) {
        super(...args);
        window.workers++;
      }

      postMessage(message, ...rest) {
        if (message?.type === 'analyse') window.reviewsFrom.push(message.from);
        super.postMessage(message, ...rest);
      }
    };
  });
}

// Opens the review's part of the page by the toolbar's Review (one move back) unless it shows.
async function openReview(page) {
  if (!(await page.locator('#analysis').isVisible())) await page.getByRole('toolbar', { name: 'Actions' }).getByRole('button', { name: 'Review' }).click();
  await page.locator('#analysis').waitFor();
}

// Starts the review from its button and waits for its results.
async function runReview(page) {
  await openReview(page);
  await page.getByRole('button', { name: /^Analyse the (game|new moves)$/ }).click();
  await page.locator('#review-results').waitFor();
}

// Loads PGN text from the menu, back to the game first (the review's bar has no menu).
async function loadPgn(page, text) {
  if (await page.locator('#review-bar').isVisible()) await page.getByRole('button', { name: 'Back to the game' }).click();
  await openMenu(page);
  await page.getByText('Game as PGN').click();
  await page.getByRole('textbox', { name: /^PGN/ }).fill(text);
  await page.getByRole('button', { name: 'Load PGN' }).click();
}

// Returns the reviewed PGN as "Download reviewed PGN" saves it.
async function downloaded(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('link', { name: 'Download reviewed PGN' }).click()]);
  assert.equal(download.suggestedFilename(), 'pocketknight-review.pgn');
  return fs.readFileSync(await download.path(), 'utf8');
}

// Returns each move of the list as [its text, its sign].
function listedSigns(page) {
  return page.locator('#moves button').evaluateAll((nodes) => nodes.map((n) => [n.firstChild.textContent, n.querySelector('.sign')?.textContent ?? '']));
}

// Returns the stored analyses of the positions.
async function storedPositions(page) {
  return (await page.evaluate((key) => JSON.parse(localStorage.getItem(key)), REVIEW_KEY))?.positions ?? [];
}

// Returns what the review says of the move shown, a line a paragraph.
async function described(page) {
  return page.locator('#review-move p').allInnerTexts();
}

// Returns the arrows on the board as "kind from-to".
function arrowsShown(page) {
  return page.locator('#board [data-arrow]').evaluateAll((nodes) => nodes.map((n) => n.dataset.arrow));
}

async function closePage(page) {
  assert.deepEqual(page.errors, [], 'console errors');
  await page.context().close();
}

describe('the judgements of a table of games', () => {
  for (const game of GAMES) {
    test(`${game.name}: every move's sign, the verdicts, the sentences and the arrows`, async () => {
      const page = await openPage(shared.browser, shared.site.url, PHONE, { ...QUICK, ...game.saved }, { hasTouch: true, clock: true });
      if (game.pgn) {
        await loadPgn(page, game.pgn);
        // The game ends in mate: its banner's Review starts the engine's review.
        await page.locator('#game-over').getByRole('button', { name: 'Review' }).click();
        await page.locator('#review-results').waitFor();
      } else {
        await runReview(page);
      }
      const listed = await listedSigns(page);
      const moves = await page.evaluate(() => JSON.parse(localStorage.getItem('pocketknight-game')).moves);
      assert.equal(listed.length, game.signs.length);
      listed.forEach(([move, sign], i) => {
        const allowed = [game.signs[i]].flat();
        assert.ok(allowed.includes(sign), `${move}${sign}: expected ${allowed.map((s) => `'${s}'`).join(' or ')}`);
      });
      for (const [move, verdict] of Object.entries(game.verdicts)) {
        await page.locator('#moves button').filter({ hasText: move }).first().tap();
        assert.ok((await described(page))[0].startsWith(`${move}`), (await described(page))[0]);
        assert.match((await described(page))[0], new RegExp(`: ${verdict}\\. (Evaluation|Checkmate)`));
      }
      for (const [move, sentence] of Object.entries(game.words)) {
        await page.locator('#moves button').filter({ hasText: move }).first().tap();
        const lines = await described(page);
        // The verdict, the better move with the engine's line and its score, then the sentence.
        assert.match(lines[1], /^Better: \S+ \(([+-]\d+\.\d\d|-?#\d+)\), the engine's line \S/);
        assert.equal(lines[2] ?? '', sentence);
        const index = listed.findIndex(([text]) => text === move);
        const arrows = await arrowsShown(page);
        assert.equal(arrows.length, 2, JSON.stringify(arrows));
        assert.equal(arrows[0], `blunder ${moves[index]}`);
        assert.match(arrows[1], /^better [a-h][1-8][a-h][1-8]$/);
      }
      await closePage(page);
    });
  }

  test("the scores are the native UCI program's at the same node limit, position by position", async () => {
    const game = GAMES[3];
    const page = await openPage(shared.browser, shared.site.url, DESKTOP, QUICK, { clock: true });
    await loadPgn(page, game.pgn);
    await runReview(page);
    const moves = await page.evaluate((key) => JSON.parse(localStorage.getItem(key)).moves, 'pocketknight-game');
    const positions = await storedPositions(page);
    const native = await nativeAnalysis(null, moves, REVIEW_NODES);
    assert.equal(positions.length, native.length);
    positions.forEach((p, ply) => {
      if (native[ply] === null) {
        assert.ok(p.end, `ply ${ply}: the game has ended there`);
        return;
      }
      const plies = 10000 - Math.abs(p.score);
      const score = plies < 1000 ? { mate: p.score > 0 ? (plies + 1) / 2 : -plies / 2 } : { cp: p.score };
      assert.deepEqual({ depth: p.depth, score, pv: p.pv }, { ...native[ply], pv: native[ply].pv.slice(0, p.pv.length) }, `ply ${ply}`);
    });
    // The reviewed PGN keeps the imported game's tags and comment beside the review's.
    const reviewed = (await downloaded(page)).replace(/\n(?!\n|\[)/g, ' ');
    assert.match(reviewed, /^\[Event "Club game"\]\n\[Site "\?"\]/);
    assert.match(reviewed, / 3\.\.\. Nd4 \$2 \{\[%eval \d\.\d\d\] Mistake\. \S+ was best\. the Blackburne Shilling\} 4\. Nxe5 /);
    await closePage(page);
  });
});

describe('running the review', () => {
  test('a 40-move game: progress, a page that answers meanwhile, Cancel keeps what it has, the rest follows', async () => {
    const page = await openPage(shared.browser, shared.site.url, PHONE, { ...QUICK, moves: FORTY_MOVES }, { hasTouch: true, clock: true });
    await watchWorkers(page);
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    await page.getByRole('toolbar', { name: 'Actions' }).getByRole('button', { name: 'Review' }).tap();
    await page.getByRole('button', { name: 'Analyse the game' }).tap();
    const bar = page.locator('#review-meter');
    await page.waitForFunction(() => document.getElementById('review-meter').value >= 10);
    assert.equal(await bar.evaluate((n) => n.max), 81);
    // Meanwhile the page answers: a move of the list shows its position.
    await page.getByRole('button', { name: '10. exf4' }).tap();
    assert.equal(await page.getByRole('button', { name: '10. exf4' }).getAttribute('aria-current'), 'true');
    assert.ok((await page.locator('#review-count').innerText()).startsWith('Reviewing: '));
    await page.getByRole('button', { name: 'Cancel' }).tap();
    await page.locator('#review-progress').waitFor({ state: 'hidden' });
    const kept = (await storedPositions(page)).length;
    assert.ok(kept >= 10 && kept < 81, `${kept} positions kept`);
    assert.equal(await page.locator('#review-results').isVisible(), false);
    await runReview(page);
    assert.equal((await storedPositions(page)).length, 81);
    assert.deepEqual(await page.evaluate(() => window.reviewsFrom), [0, kept]);
    assert.match(await page.locator('#review-accuracy').innerText(), /^Accuracy: White \d+, Black \d+$/);
    assert.match(await page.getByRole('status').filter({ hasText: 'Review done' }).innerText(), /^Review done\. Accuracy: White \d+, Black \d+\.$/);

    // A reload shows the review at once and searches nothing again.
    const accuracy = await page.locator('#review-accuracy').innerText();
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    await openReview(page);
    await page.locator('#review-results').waitFor();
    assert.equal(await page.locator('#review-accuracy').innerText(), accuracy);
    assert.equal(await page.getByRole('button', { name: /^Analyse the/ }).isVisible(), false);
    assert.deepEqual(await page.evaluate(() => [window.workers, window.reviewsFrom]), [1, []]); // the engine's own worker only
    await closePage(page);
  });

  test('a game taken back keeps the review of its first positions; the new moves are reviewed alone', async () => {
    const page = await openPage(shared.browser, shared.site.url, DESKTOP, { ...QUICK, moves: [...SCHOLAR, 'h5f7'] }, { clock: true });
    await runReview(page);
    await watchWorkers(page);
    // The player goes on from the position before 3… Nf6 with another move; the engine replies.
    await page.getByRole('button', { name: '3. Bc4' }).click();
    await page.getByRole('textbox', { name: 'Move', exact: true }).fill('Qe7');
    await page.getByRole('textbox', { name: 'Move', exact: true }).press('Enter');
    await page.getByRole('dialog').getByRole('button', { name: 'Replace them' }).click();
    await page.waitForFunction(() => document.querySelectorAll('#moves li').length === 7);
    assert.equal((await storedPositions(page)).length, 6);
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    await runReview(page);
    assert.deepEqual(await page.evaluate(() => window.reviewsFrom), [6]);
    assert.equal((await storedPositions(page)).length, 8);
    await closePage(page);
  });
});

describe('the review on the page', () => {
  for (const [name, viewport, colorScheme] of [['phone, light', PHONE, 'light'], ['desktop, dark', DESKTOP, 'dark']]) {
    test(`at a blunder, axe-core finds no serious or critical fault, and every control is 44 × 44 pixels (${name})`, async () => {
      // On the real clock: axe-core waits on timers of its own.
      const page = await openPage(shared.browser, shared.site.url, viewport, { ...QUICK, moves: [...SCHOLAR, 'h5f7'] }, { colorScheme });
      await runReview(page);
      await page.getByRole('button', { name: "Black's next mistake" }).click();
      await page.addScriptTag({ path: AXE });
      const violations = await page.evaluate(async () => (await window.axe.run(document)).violations
        .filter((v) => v.impact === 'serious' || v.impact === 'critical')
        .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
      assert.deepEqual(violations, []);
      const small = await page.locator('#analysis').evaluate((section) => [...section.querySelectorAll('button, a')]
        .filter((n) => n.getClientRects().length > 0)
        .map((n) => [n.textContent.trim(), n.getBoundingClientRect()])
        .filter(([, r]) => r.width < 44 || r.height < 44)
        .map(([label, r]) => `${label}: ${r.width.toFixed(0)} × ${r.height.toFixed(0)}`));
      assert.deepEqual(small, []);
      await closePage(page);
    });
  }

  test('the graph: White above, the marks in colour, a tap on a mark or a point goes there, the position shown highlighted', async () => {
    const page = await openPage(shared.browser, shared.site.url, PHONE, { ...QUICK, moves: [...SCHOLAR, 'b1c3', 'f6h5'] }, { hasTouch: true, clock: true });
    await runReview(page);
    const graph = page.getByRole('img', { name: 'Evaluation graph, White above: 2 blunders, no mistakes, 1 inaccuracy', exact: true });
    const marks = await graph.locator('circle').evaluateAll((nodes) => nodes.map((n) => [n.dataset.ply, n.getAttribute('class')]));
    assert.deepEqual(marks, [['3', 'graph-mark inaccuracy'], ['6', 'graph-mark blunder'], ['7', 'graph-mark blunder']]);
    // White above: after 4. Nc3 Nxh5 Black is winning, the line low; 3… Nf6 let White mate, high.
    const y = (ply) => graph.locator(`circle[data-ply="${ply}"]`).evaluate((n) => Number(n.getAttribute('cy')));
    assert.ok((await y(6)) < 10 && (await y(7)) > 60, `${await y(6)} ${await y(7)}`);
    // A tap near the mark of 4. Nc3 goes to it; a tap at the left edge to the start.
    await graph.scrollIntoViewIfNeeded(); // held upright, the review's part is below the toolbar
    const box = await graph.boundingBox();
    const markX = await graph.locator('circle[data-ply="7"]').evaluate((n) => n.getBoundingClientRect().x + n.getBoundingClientRect().width / 2);
    await page.touchscreen.tap(markX + 6, box.y + 4);
    assert.equal(await page.getByRole('button', { name: '4. Nc3' }).getAttribute('aria-current'), 'true');
    const current = graph.locator('line.graph-current');
    assert.ok(Math.abs((await current.evaluate((n) => n.getBoundingClientRect().x)) - markX) < 2);
    await page.touchscreen.tap(box.x + 1, box.y + box.height / 2);
    assert.equal(await page.locator('#board [data-piece="e2"]').count(), 1); // the start position
    assert.equal(await page.locator('#moves [aria-current="true"]').count(), 0);
    // A position no game search saw: the page's evaluation line gives the review's score.
    assert.match(await page.locator('#eval-text').innerText(), /^Evaluation \S+ \(for White, depth \d+\)$/);
    await closePage(page);
  });

  test("each side's next mistake in turn, the better move's arrows and line, and Play from here", async () => {
    const page = await openPage(shared.browser, shared.site.url, DESKTOP, { ...QUICK, moves: [...SCHOLAR, 'b1c3', 'f6h5'] }, { clock: true });
    await runReview(page);
    const shown = () => page.locator('#moves [aria-current="true"]').textContent();
    const white = page.getByRole('button', { name: "White's next mistake" });
    const black = page.getByRole('button', { name: "Black's next mistake" });
    await white.click();
    assert.equal(await shown(), '2. Qh5?!, inaccuracy');
    await white.click();
    assert.equal(await shown(), '4. Nc3??, blunder');
    await white.click(); // and round again
    assert.equal(await shown(), '2. Qh5?!, inaccuracy');
    await black.click();
    assert.equal(await shown(), '3… Nf6??, blunder');
    assert.deepEqual(await arrowsShown(page), ['blunder g8f6', `better ${(await storedPositions(page))[5].pv[0]}`]);
    const [verdict, better] = await described(page);
    assert.match(verdict, /^3… Nf6\?\?: Blunder: allows mate in 1\. Evaluation #1\.$/);
    const [, san, score, line] = /^Better: (\S+) \((\S+)\), the engine's line (.*)\.$/.exec(better);
    assert.match(score, /^[+-]\d+\.\d\d$/);
    assert.ok(line.startsWith(`3… ${san} 4. `), line);
    assert.ok(line.split(' ').length >= 5, 'a few moves of the line');

    // Play from here: back before 3… Nf6, Black to move, the player plays the better move.
    await page.getByRole('button', { name: 'Play from here' }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Replace them' }).click();
    assert.equal(await page.locator('#moves li').count(), 5);
    assert.equal(await page.getByLabel('You play').inputValue(), 'b');
    assert.deepEqual(await arrowsShown(page), []);
    await page.getByRole('textbox', { name: 'Move', exact: true }).fill(san);
    await page.getByRole('textbox', { name: 'Move', exact: true }).press('Enter');
    await page.waitForFunction(() => document.querySelectorAll('#moves li').length === 7); // the engine replied
    assert.equal((await page.locator('#moves li').allInnerTexts())[5], `3… ${san}`);
    await closePage(page);
  });

  test('the reviewed game as PGN: NAGs and [%eval] comments, by Share, by copy where there is no Share, by download; it loads again', async () => {
    const moves = [...SCHOLAR, 'h5f7'];
    const expected = [/^1\. e4 \{\[%eval -?\d\.\d\d\]\} 1\.\.\. e5 \{\[%eval -?\d\.\d\d\]\}/,
      / 2\. Qh5 \$6 \{\[%eval -\d\.\d\d\] Inaccuracy\. \S+ was best\.\} 2\.\.\. Nc6 /,
      / 3\.\.\. Nf6 \$4 \{\[%eval #1\] Blunder: allows mate in 1\. \S+ was best\.\} 4\. Qxf7# 1-0\n$/];
    const body = (text) => text.split('\n\n')[1].replace(/\n/g, ' ').replace(/ $/, '\n');

    // Share, where the browser has it.
    const sharing = await openPage(shared.browser, shared.site.url, PHONE, { ...QUICK, moves }, { hasTouch: true, clock: true });
    await sharing.context().addInitScript(() => {
      navigator.share = async (data) => {
        window.shared = data;
      };
    });
    await sharing.reload();
    await sharing.waitForSelector('body[data-ready="true"]');
    await runReview(sharing);
    await sharing.getByRole('button', { name: 'Share' }).tap();
    await sharing.getByRole('status').filter({ hasText: 'Reviewed game shared.' }).waitFor();
    const sent = await sharing.evaluate(() => window.shared);
    assert.equal(sent.title, 'pocketknight game review');
    for (const pattern of expected) assert.match(body(sent.text), pattern);
    await closePage(sharing);

    // No Share: copied; and downloaded; and loaded again, the same moves.
    const page = await openPage(shared.browser, shared.site.url, DESKTOP, { ...QUICK, moves }, { clock: true });
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: shared.site.url });
    await runReview(page);
    assert.equal(await page.evaluate(() => 'share' in navigator), false);
    await page.getByRole('button', { name: 'Share' }).click();
    await page.getByRole('status').filter({ hasText: 'Reviewed game copied as PGN.' }).waitFor();
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(body(copied), body(sent.text));
    assert.equal(await downloaded(page), copied);
    const before = await page.locator('#moves li').allInnerTexts();
    await loadPgn(page, copied);
    await page.getByRole('status').filter({ hasText: 'Loaded 7 moves from the PGN' }).waitFor();
    assert.deepEqual(await page.locator('#moves li').allInnerTexts(), before);
    // Loaded back, its comments and NAGs are the review's: written once, not twice.
    await openReview(page);
    assert.equal(body(await downloaded(page)), body(copied));
    await closePage(page);
  });
});
