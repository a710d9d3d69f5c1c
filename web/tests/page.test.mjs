// The page in a real browser (Debian's chromium, headless): games by keyboard and by mouse, a
// promotion, take-back and "Move now", a new game, the game-end messages, a reload, at phone and
// desktop size; and the engine in the browser searching exactly as the native build does.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';
import {
  browserSearch, closeMenu, launchBrowser, nativeSearch, openMenu, openNewGame, openPage, serveSite, thinking,
} from './harness.mjs';

const VIEWPORTS = { phone: { width: 360, height: 740 }, desktop: { width: 1280, height: 800 } };
// A quick, deterministic opponent: depth 1, no book.
const QUICK = { player: 'w', strength: 'd1', book: false, moves: [] };

let site;
let browser;

before(async () => {
  site = await serveSite();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await site?.close();
});

const moveList = (page) => page.getByRole('list', { name: 'Moves' }).getByRole('listitem');
const moveField = (page) => page.getByRole('textbox', { name: 'Move', exact: true });

// Waits until the move list holds n half-moves.
async function waitForMoves(page, n) {
  await page.waitForFunction((n) => document.querySelectorAll('#moves li').length === n, n);
}

// Returns the texts of the move list's items.
async function moveTexts(page) {
  return moveList(page).allInnerTexts();
}

// Returns the pieces on the board as {square: piece glyph colour and name}.
async function boardPieces(page) {
  return page.$$eval('[data-piece]', (nodes) =>
    Object.fromEntries(nodes.map((n) => [n.dataset.piece, n.dataset.name])));
}

// Returns where a square is drawn on the board: its column and row from the top left.
async function placeOnBoard(page, square) {
  return page.evaluate((square) => {
    const board = document.querySelector('#board svg').getBoundingClientRect();
    const box = document.querySelector(`[data-square="${square}"]`).getBoundingClientRect();
    return [Math.round((8 * (box.left - board.left)) / board.width), Math.round((8 * (box.top - board.top)) / board.height)];
  }, square);
}

// Types a move into the move field and presses Enter.
async function typeMove(page, text) {
  await moveField(page).focus();
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

// Checks that the page logged no errors and closes it.
async function closePage(page) {
  assert.deepEqual(page.errors, [], 'console errors');
  await page.context().close();
}

for (const [size, viewport] of Object.entries(VIEWPORTS)) {
  describe(`at ${size} size`, () => {
    test('a short game by keyboard only; an illegal move is refused and changes nothing', async () => {
      const page = await openPage(browser, site.url, viewport, QUICK);
      // The move field is reachable with the Tab key alone.
      let focused = '';
      for (let i = 0; i < 20 && focused !== 'move'; i++) {
        await page.keyboard.press('Tab');
        focused = await page.evaluate(() => document.activeElement?.id);
      }
      assert.equal(focused, 'move');
      await page.keyboard.type('e2e4');
      await page.keyboard.press('Enter');
      await waitForMoves(page, 2);
      await page.keyboard.type('Nf3'); // the field keeps the focus; SAN works as well
      await page.keyboard.press('Enter');
      await waitForMoves(page, 4);

      const before = await boardPieces(page);
      await page.keyboard.type('e4e6');
      await page.keyboard.press('Enter');
      await page.getByRole('status').filter({ hasText: 'Illegal move: e4e6' }).waitFor();
      assert.equal(await moveList(page).count(), 4);
      assert.deepEqual(await boardPieces(page), before);

      const moves = await moveTexts(page);
      assert.equal(moves[0], '1. e4');
      assert.equal(moves[2], '2. Nf3');
      assert.match(await thinking(page), /depth 1 .* nodes/);
      await closePage(page);
    });

    const pointer = size === 'phone' ? 'touch' : 'mouse';
    test(`a short game by ${pointer}: tap-tap shows the targets, a drag plays too`, async () => {
      const page = await openPage(browser, site.url, viewport, QUICK, { hasTouch: pointer === 'touch' });
      const tap = (square) => (pointer === 'touch' ? page.tap(`[data-square="${square}"]`) : page.click(`[data-square="${square}"]`));
      await tap('e2');
      const targets = await page.$$eval('[data-target]', (nodes) => nodes.map((n) => n.dataset.target).sort());
      assert.deepEqual(targets, ['e3', 'e4']);
      await tap('e2'); // a second tap puts the piece down
      assert.equal(await page.locator('[data-target]').count(), 0);
      await tap('e2');
      await tap('e4');
      await waitForMoves(page, 2);

      const from = await page.locator('[data-square="g1"]').boundingBox();
      const to = await page.locator('[data-square="f3"]').boundingBox();
      await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
      await page.mouse.down();
      await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 5 });
      await page.mouse.up();
      await waitForMoves(page, 4);
      assert.equal((await moveTexts(page))[2], '2. Nf3');
      assert.equal((await boardPieces(page)).f3, 'white knight');

      // The page fits the screen: nothing wider than the viewport.
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
      if (size === 'desktop' && process.env.PK_WEB_SCREENSHOT) await page.screenshot({ path: process.env.PK_WEB_SCREENSHOT });
      await closePage(page);
    });

    test('the board by keyboard: arrows move the cursor, Enter picks and plays', async () => {
      const page = await openPage(browser, site.url, viewport, { ...QUICK, player: 'b', moves: ['d2d4'] });
      await page.locator('#board [role="gridcell"][tabindex="0"]').focus();
      await page.keyboard.press('Tab');
      await page.keyboard.press('Shift+Tab'); // the focus as the keyboard brings it: the cursor shows
      assert.equal(await page.locator('.cursor').count(), 1);
      // Playing Black, the board is turned: the cursor starts on e2, near the top, and d is to its right.
      for (const key of ['Down', 'Down', 'Down', 'Down', 'Down', 'Right']) await page.keyboard.press(`Arrow${key}`);
      await page.keyboard.press('Enter'); // picks the pawn on d7
      assert.deepEqual(await page.$$eval('[data-target]', (nodes) => nodes.map((n) => n.dataset.target).sort()), ['d5', 'd6']);
      await page.keyboard.press('ArrowUp');
      await page.keyboard.press('ArrowUp');
      await page.keyboard.press('Enter');
      await waitForMoves(page, 3);
      assert.equal((await moveTexts(page))[1], '1… d5');
      await closePage(page);
    });

    // 1. a4 b5 2. axb5 a6 3. bxa6 Bb7 4. axb7 Nc6: White's pawn on b7 promotes straight on or by capture.
    const promotionGame = ['a2a4', 'b7b5', 'a4b5', 'a7a6', 'b5a6', 'c8b7', 'a6b7', 'b8c6'];
    const promotions = [
      { how: 'by clicks and the choice of piece', click: ['b7', 'b8'], choose: 'Knight', san: '5. b8=N', square: 'b8', piece: 'white knight' },
      { how: 'typed with its piece letter', type: 'b7a8r', san: '5. bxa8=R', square: 'a8', piece: 'white rook' },
    ];
    for (const p of promotions) {
      test(`a promotion ${p.how}`, async () => {
        const page = await openPage(browser, site.url, viewport, { ...QUICK, moves: promotionGame });
        if (p.click) {
          await page.click(`[data-square="${p.click[0]}"]`);
          await page.click(`[data-square="${p.click[1]}"]`);
          await page.getByRole('dialog', { name: 'Promote to' }).getByRole('button', { name: p.choose }).click();
        } else {
          await typeMove(page, p.type);
        }
        await waitForMoves(page, 10);
        assert.equal((await moveTexts(page))[8], p.san);
        assert.equal((await boardPieces(page))[p.square], p.piece);
        await closePage(page);
      });
    }

    test('Move now plays at once from a long search; take back returns to the player\'s turn', async () => {
      const page = await openPage(browser, site.url, viewport, { ...QUICK, strength: 't10000' });
      const moveNow = page.getByRole('button', { name: 'Move now' });
      // A take-back while the engine thinks drops that search: its move never comes.
      await typeMove(page, 'e4');
      await page.waitForFunction(() => !document.getElementById('move-now').disabled);
      await page.getByRole('button', { name: 'Take back' }).click();
      await waitForMoves(page, 0);
      await typeMove(page, 'd4');
      await moveNow.click(); // waits until it is enabled: the first iteration is in
      await waitForMoves(page, 2);
      assert.equal((await moveTexts(page))[0], '1. d4');
      assert.ok(await page.locator('#move-now').isDisabled());

      await page.getByRole('button', { name: 'Take back' }).click();
      await waitForMoves(page, 0);
      assert.equal((await boardPieces(page)).d2, 'white pawn');
      assert.ok(await page.getByRole('button', { name: 'Take back' }).isDisabled());
      await closePage(page);
    });

    test('a new game clears the board and the moves; the engine opens when the player takes Black', async () => {
      const page = await openPage(browser, site.url, viewport, { ...QUICK, moves: ['e2e4', 'e7e5', 'g1f3'], player: 'b' });
      await openNewGame(page);
      await page.getByRole('button', { name: 'Start' }).click();
      await waitForMoves(page, 1); // the engine, playing White, has opened
      assert.match((await moveTexts(page))[0], /^1\. /);
      await openNewGame(page);
      await page.getByLabel('You play').selectOption('w');
      await page.getByRole('button', { name: 'Start' }).click();
      await waitForMoves(page, 0);
      assert.equal(Object.keys(await boardPieces(page)).length, 32);
      assert.equal(await page.locator('#result').innerText(), '');
      await closePage(page);
    });

    const endings = [
      // Fool's mate, the last move played by the player.
      { name: 'checkmate', moves: ['f2f3', 'e7e5', 'g2g4'], player: 'b', type: 'Qh4', text: 'Checkmate. Black wins.', result: '0-1', movetext: '1. f3 e5 2. g4 Qh4# 0-1' },
      // Sam Loyd's ten-move stalemate.
      { name: 'stalemate', moves: ['e2e3', 'a7a5', 'd1h5', 'a8a6', 'h5a5', 'h7h5', 'h2h4', 'a6h6', 'a5c7', 'f7f6', 'c7d7', 'e8f7', 'd7b7', 'd8d3', 'b7b8', 'd3h7', 'b8c8', 'f7g6', 'c8e6'], text: 'Stalemate. The game is drawn.', result: '1/2-1/2' },
      // From a position whose fifty-move count is one short.
      { name: 'fifty-move rule', start: '7k/8/8/8/8/8/8/K5R1 w - - 99 70', moves: [], type: 'Kb1', text: 'Draw by the fifty-move rule.', result: '1/2-1/2', movetext: '70. Kb1 1/2-1/2' },
      // The start position for the third time.
      { name: 'repetition', moves: ['g1f3', 'g8f6', 'f3g1', 'f6g8', 'g1f3', 'g8f6', 'f3g1', 'f6g8'], text: 'Draw by threefold repetition.', result: '1/2-1/2' },
    ];
    for (const e of endings) {
      test(`the game over is said plainly: ${e.name}`, async () => {
        const page = await openPage(browser, site.url, viewport, { ...QUICK, start: e.start ?? null, moves: e.moves, player: e.player ?? 'w' });
        if (e.type) await typeMove(page, e.type);
        await page.locator('#result').filter({ hasText: e.text }).waitFor();
        const pgn = await page.locator('#pgn-text').inputValue();
        assert.match(pgn, new RegExp(`\\[Result "${e.result}"\\]`));
        assert.ok(pgn.trimEnd().endsWith(e.result));
        if (e.movetext) assert.ok(pgn.includes(`\n\n${e.movetext}\n`), pgn);
        // The download is the same text.
        await openMenu(page);
        await page.getByText('Game as PGN').click();
        const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('link', { name: 'Download PGN' }).click()]);
        assert.equal(fs.readFileSync(await download.path(), 'utf8'), pgn);
        await closeMenu(page);
        // Nothing more is played: not by the engine, not by the player.
        await typeMove(page, 'a2a3');
        await page.getByRole('status').filter({ hasText: 'The game is over' }).waitFor();
        assert.equal(await moveList(page).count(), e.moves.length + (e.type ? 1 : 0));
        await closePage(page);
      });
    }

    test('a game from a FEN position; a bad FEN is refused and changes nothing', async () => {
      const page = await openPage(browser, site.url, viewport, { ...QUICK, moves: ['e2e4', 'e7e5'] });
      await openMenu(page);
      await page.getByText('Set up a position').click();
      const fen = page.getByRole('textbox', { name: 'FEN', exact: true });
      await fen.fill('4k3/8/8/8/8/8/8/4K3 x - - 0 1');
      await fen.press('Enter');
      await page.getByRole('status').filter({ hasText: /^Not a position: / }).waitFor();
      assert.equal(await moveList(page).count(), 2);
      assert.equal(await fen.inputValue(), '4k3/8/8/8/8/8/8/4K3 x - - 0 1'); // left to be mended

      // Black to move, and the engine has Black: it moves first.
      await fen.fill('4k3/8/8/8/8/8/4P3/4K3 b - - 0 12');
      await fen.press('Enter');
      await waitForMoves(page, 1);
      assert.match((await moveTexts(page))[0], /^12… K/);
      const pgn = await page.locator('#pgn-text').inputValue();
      assert.match(pgn, /\[SetUp "1"\]\n\[FEN "4k3\/8\/8\/8\/8\/8\/4P3\/4K3 b - - 0 12"\]/);
      assert.match(pgn, /\n\n12\.\.\. K/);
      assert.ok(await page.getByRole('button', { name: 'Take back' }).isDisabled());
      await closePage(page);
    });

    test('a reload keeps the game and the settings', async () => {
      const page = await openPage(browser, site.url, viewport, QUICK);
      await typeMove(page, 'c4');
      await waitForMoves(page, 2);
      await page.getByRole('button', { name: 'Flip board' }).click();
      const moves = await moveTexts(page);
      const pieces = await boardPieces(page);
      const a8 = await placeOnBoard(page, 'a8');
      await page.reload();
      await page.waitForSelector('body[data-ready="true"]');
      assert.deepEqual(await moveTexts(page), moves);
      assert.deepEqual(await boardPieces(page), pieces);
      assert.deepEqual(await placeOnBoard(page, 'a8'), a8); // still flipped
      assert.equal(await page.getByLabel('Strength').inputValue(), 'd1');
      await closePage(page);
    });
  });
}

describe('the engine in the browser', () => {
  test('answers from its opening book when the book is on', async () => {
    const page = await openPage(browser, site.url, VIEWPORTS.desktop, { ...QUICK, book: true });
    await typeMove(page, 'e4');
    await page.getByRole('status').filter({ hasText: /The engine played \S+ \(from its book\)\./ }).waitFor();
    assert.equal(await thinking(page), '');
    await closePage(page);
  });

  test('a mate it finds is shown as one, by the bound and score the module exports', async () => {
    // Fool's mate with Black, the engine, to move: depth 2 sees Qh4#, a mate in 1 for Black.
    const start = 'rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3 0 2';
    const page = await openPage(browser, site.url, VIEWPORTS.desktop, { ...QUICK, strength: 'd2', start });
    await waitForMoves(page, 1);
    assert.match(await thinking(page), /^depth 2 {2}-#1 {2}\d+ nodes {2}Qh4#$/m);
    await closePage(page);
  });

  // Positions out of the book's reach do not matter here: both sides search without one.
  const cases = [
    { name: 'the start position', moves: [], depth: 5 },
    { name: 'a Ruy Lopez', moves: ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1b5', 'a7a6'], depth: 5 },
    { name: 'a Scandinavian with queens out', moves: ['e2e4', 'd7d5', 'e4d5', 'd8d5', 'b1c3', 'd5a5', 'd2d4', 'g8f6'], depth: 5 },
    { name: 'a promotion race', moves: promotionRace(), depth: 6 },
  ];
  for (const c of cases) {
    test(`searches ${c.name} as the native build does: moves, scores and nodes`, async () => {
      const native = nativeSearch(c.moves, c.depth);
      assert.equal(native.iterations.length, c.depth, native.output);
      const page = await openPage(browser, site.url, VIEWPORTS.desktop);
      const web = await browserSearch(page, c.moves, c.depth);
      assert.deepEqual(web.iterations.map(({ depth, nodes, score, pv }) => ({ depth, nodes, score, pv })), native.iterations);
      assert.equal(web.move, native.move.replace('=', ''));
      await closePage(page);
    });
  }
});

test('the page loads and plays without its server once it has been opened', async () => {
  const ownSite = await serveSite();
  const page = await openPage(browser, ownSite.url, VIEWPORTS.desktop, QUICK);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await typeMove(page, 'e4');
  await waitForMoves(page, 2);
  await ownSite.close();
  await page.reload();
  await page.waitForSelector('body[data-ready="true"]');
  await waitForMoves(page, 2);
  await typeMove(page, 'd4'); // the engine, in a new worker, still answers
  await waitForMoves(page, 4);
  await closePage(page);
});

describe('move text in the browser engine', () => {
  // Each case: a game, then moves of the position reached, in coordinates and SAN.
  const cases = [
    { name: 'knights told apart by file', moves: ['g1f3', 'a7a6', 'd2d3', 'a6a5'], san: { b1d2: 'Nbd2', f3d2: 'Nfd2' } },
    { name: 'knights told apart by rank', moves: ['g1f3', 'a7a6', 'f3h4', 'a6a5', 'h4f5', 'b7b6', 'd2d3', 'b6b5', 'b1d2', 'c7c6', 'd2f3', 'c6c5'], san: { f3d4: 'N3d4', f5d4: 'N5d4', f5h4: 'N5h4' } },
    { name: 'rooks told apart by file', moves: ['a2a4', 'h7h6', 'a1a3', 'h6h5', 'h2h4', 'g7g6', 'h1h3', 'g6g5'], san: { a3d3: 'Rad3', h3d3: 'Rhd3', a3a2: 'Ra2' } },
    { name: 'en passant, check and mate', moves: ['e2e4', 'f7f6', 'e4e5', 'd7d5'], san: { e5d6: 'exd6', e5f6: 'exf6', d1h5: 'Qh5+' } },
    { name: 'a mate', moves: ['e2e4', 'f7f6', 'd2d4', 'g7g5'], san: { d1h5: 'Qh5#' } },
    { name: 'castling', moves: ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1c4', 'g8f6'], san: { e1g1: 'O-O' } },
    { name: 'promotions', moves: ['a2a4', 'b7b5', 'a4b5', 'a7a6', 'b5a6', 'c8b7', 'a6b7', 'b8c6'], san: { b7a8q: 'bxa8=Q', b7b8n: 'b8=N', b7b8r: 'b8=R' } },
  ];
  for (const c of cases) {
    test(`${c.name}: written in SAN and played from it`, async () => {
      const page = await openPage(browser, site.url, VIEWPORTS.desktop);
      const { legal, played } = await page.evaluate(async ([moves, wanted]) => {
        const { Engine, compileEngine } = await import('./engine.js');
        const engine = await Engine.create(await compileEngine());
        for (const move of moves) if (!engine.play(move)) throw new Error(`illegal: ${move}`);
        const legal = Object.fromEntries(engine.legalMoves().map((m) => [m.uci, m.san]));
        const played = {};
        for (const san of Object.values(wanted)) {
          played[san] = engine.play(san)?.uci ?? null;
          engine.undo();
        }
        return { legal, played };
      }, [c.moves, c.san]);
      for (const [uci, san] of Object.entries(c.san)) {
        assert.equal(legal[uci], san, uci);
        assert.equal(played[san], uci, san);
      }
      await closePage(page);
    });
  }
});

// Returns a line that leaves both sides a pawn on the way to promotion.
function promotionRace() {
  return ['a2a4', 'h7h5', 'a4a5', 'h5h4', 'a5a6', 'h4h3', 'a6b7', 'h3g2', 'g1f3', 'a7a6'];
}
