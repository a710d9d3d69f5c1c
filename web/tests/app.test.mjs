// The page as an app kept on a phone (Debian's chromium, headless): it fits every screen from
// 320 × 480 in both orientations, reads out square by square, takes the move forms players type,
// ends dead positions, keeps one owner per saved game, castles king-to-rook, and has clocks,
// review, hints, resignation, draw offers, PGN import, sound, dark mode and an app manifest.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  browserSearch, closeMenu, launchBrowser, openMenu, openNewGame, openPage, serveSite, siteDir, STORAGE_KEY, thinking,
} from './harness.mjs';

const require = createRequire(import.meta.url);
const AXE = require.resolve('axe-core/axe.min.js');

const VIEWPORTS = {
  'small phone': { width: 320, height: 480 },
  'small phone turned': { width: 480, height: 320 },
  phone: { width: 360, height: 740 },
  'phone turned': { width: 740, height: 360 },
  desktop: { width: 1366, height: 768 },
};
const PHONE = VIEWPORTS.phone;
const DESKTOP = VIEWPORTS.desktop;
// The four sizes a player meets, each with the input it is played by.
const WAYS = [
  { name: 'small phone, by touch', viewport: VIEWPORTS['small phone'], input: 'touch' },
  { name: 'phone turned, by touch', viewport: VIEWPORTS['phone turned'], input: 'touch' },
  { name: 'phone, by keyboard', viewport: PHONE, input: 'keyboard' },
  { name: 'desktop, by mouse', viewport: DESKTOP, input: 'mouse' },
];
// A quick, deterministic opponent: depth 1, no book.
const QUICK = { player: 'w', strength: 'd1', book: false, moves: [] };
// 1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. d3 Bc5 5. c3 d6 6. Nbd2 a6: White may castle king-side.
const ITALIAN = ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1c4', 'g8f6', 'd2d3', 'f8c5', 'c2c3', 'd7d6', 'b1d2', 'a7a6'];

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

const moveField = (page) => page.getByRole('textbox', { name: 'Move', exact: true });
const status = (page, text) => page.getByRole('status').filter({ hasText: text });

// Waits until the move list holds n half-moves.
async function waitForMoves(page, n) {
  await page.waitForFunction((n) => document.querySelectorAll('#moves li').length === n, n);
}

// Returns the texts of the move list's items.
function moveTexts(page) {
  return page.getByRole('list', { name: 'Moves' }).getByRole('listitem').allInnerTexts();
}

// Types a move into the move field and presses Enter.
async function typeMove(page, text) {
  await moveField(page).fill(text);
  await moveField(page).press('Enter');
}

// Opens the page for a way of playing: its size, and a touch screen for touch.
function openFor(way, saved, options = {}) {
  return openPage(browser, site.url, way.viewport, saved, { hasTouch: way.input === 'touch', ...options });
}

// Presses a control the way's input does: a tap, a click, or the focus and Enter.
async function press(way, locator) {
  if (way.input === 'touch') await locator.tap();
  else if (way.input === 'mouse') await locator.click();
  else {
    await locator.focus();
    await locator.press('Enter');
  }
}

// Plays a move from square to square the way's input does: on the board, or typed.
async function playOn(page, way, from, to) {
  if (way.input === 'keyboard') {
    await typeMove(page, from + to);
    return;
  }
  for (const square of [from, to]) await press(way, page.locator(`[data-square="${square}"]`));
}

// Returns the engine's evaluation of a position as the page writes it, from its own search there.
async function evaluationOf(page, moves, depth) {
  const { iterations } = await browserSearch(page, moves, depth);
  const { score } = iterations.at(-1);
  const white = moves.length % 2 === 0 ? score : -score;
  return `Evaluation ${white >= 0 ? '+' : ''}${(white / 100).toFixed(2)} (for White, depth ${depth})`;
}

// Starts a game from FEN text in the set-up form.
async function setUp(page, fen) {
  await openMenu(page);
  const details = page.locator('details.setup');
  if (!(await details.evaluate((node) => node.open))) await page.getByText('Set up a position').click();
  await page.getByRole('textbox', { name: 'FEN', exact: true }).fill(fen);
  await page.getByRole('button', { name: 'Start from this position' }).click();
}

// Returns the viewport box of a locator's element, as the page stands (no scrolling).
function box(locator) {
  return locator.evaluate((node) => {
    const r = node.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  });
}

// Checks that the page logged no errors and closes it.
async function closePage(page) {
  assert.deepEqual(page.errors, [], 'console errors');
  await page.context().close();
}

describe('the page fits the screen', () => {
  for (const [name, viewport] of Object.entries(VIEWPORTS)) {
    test(`at ${name} size (${viewport.width} × ${viewport.height}) the whole board is in view${viewport.width > viewport.height ? ', the game beside it' : ''}`, async () => {
      const page = await openPage(browser, site.url, viewport, { ...QUICK, moves: ITALIAN.slice(0, 6) });
      const board = await box(page.locator('#board svg'));
      assert.ok(board.top >= 0 && board.left >= 0, JSON.stringify(board));
      assert.ok(board.bottom <= viewport.height + 0.5 && board.right <= viewport.width + 0.5, JSON.stringify(board));
      assert.ok(board.width >= Math.min(viewport.width, viewport.height) * 0.55, `a board of ${board.width} px`);
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), 'nothing wider than the screen');
      const state = await box(page.getByRole('region', { name: 'Game state' }));
      if (viewport.width > viewport.height) assert.ok(state.left >= board.right, 'the controls beside the board');
      else assert.ok(state.top >= board.bottom, 'the controls under the board');
      await closePage(page);
    });
  }

  test('on a phone held upright the last moves, the players and the result are in view without scrolling', async () => {
    // Fool's mate, after a few moves more than the strip holds.
    const page = await openPage(browser, site.url, PHONE,
      { ...QUICK, player: 'b', moves: ['b2b3', 'a7a6', 'a2a3', 'b7b6', 'f2f3', 'e7e5', 'g2g4', 'd8h4'] }, { hasTouch: true });
    const inView = async (locator) => {
      const b = await box(locator);
      return b.top >= 0 && b.bottom <= PHONE.height && b.left >= 0 && b.right <= PHONE.width && b.height > 0;
    };
    const lastMove = page.getByRole('button', { name: '4… Qh4#' });
    assert.equal(await lastMove.getAttribute('aria-current'), 'true');
    assert.ok(await inView(lastMove), 'the last move');
    const list = await box(page.locator('#moves'));
    const last = await box(lastMove);
    assert.ok(last.right <= list.right + 0.5 && last.left >= list.left - 0.5, 'the last move inside the strip, not scrolled away');
    assert.ok(await inView(page.locator('#result')), 'the result');
    assert.equal(await page.locator('#result').innerText(), 'Checkmate. Black wins.');
    assert.ok(await inView(page.locator('#player-w')) && await inView(page.locator('#player-b')), 'the players');
    await closePage(page);
  });
});

describe('the rules a player expects', () => {
  const dead = [
    { name: 'king against king', fen: '8/8/8/4k3/8/8/4K3/8 w - - 0 1' },
    { name: 'king and bishop against king', fen: '8/8/8/4k3/8/3n4/4K3/5B2 w - - 0 1', type: 'Kxd3' },
    { name: 'king and knight against king', fen: '8/8/8/4k3/8/3b4/4K3/6N1 w - - 0 1', type: 'Kxd3' },
    { name: 'bishops on squares of one colour', fen: '2b5/8/8/4k3/8/3n4/4K3/5B2 w - - 0 1', type: 'Kxd3' },
  ];
  for (const d of dead) {
    test(`a dead position ends the game as a draw: ${d.name}`, async () => {
      const page = await openPage(browser, site.url, DESKTOP, QUICK);
      await setUp(page, d.fen);
      if (d.type) await typeMove(page, d.type);
      await page.locator('#result').filter({ hasText: 'Draw by insufficient material' }).waitFor();
      assert.match(await page.locator('#pgn-text').inputValue(), /\[Result "1\/2-1\/2"\]/);
      assert.equal(await page.locator('#moves li').count(), d.type ? 1 : 0); // the engine plays no more
      await closePage(page);
    });
  }

  test('a bishop against a lone king with a pawn still on the board plays on', async () => {
    const page = await openPage(browser, site.url, DESKTOP, QUICK);
    await setUp(page, '8/p7/8/4k3/8/3n4/4K3/5B2 w - - 0 1');
    await typeMove(page, 'Kxd3');
    await waitForMoves(page, 2);
    assert.equal(await page.locator('#result').innerText(), '');
    await closePage(page);
  });

  const fens = [
    { moves: ['e2e4', 'd7d5', 'g1f3', 'd5e4', 'f1c4', 'e4f3', 'b1c3', 'f3g2'], fen: 'rnbqkbnr/ppp1pppp/8/8/2B5/2N5/PPPP1PpP/R1BQK2R w KQkq - 0 5' },
    { moves: ['g1f3', 'g8f6', 'b1c3'], player: 'b', fen: 'rnbqkb1r/pppppppp/5n2/8/8/2N2N2/PPPPPPPP/R1BQKB1R b KQkq - 3 2' },
    { start: '4k3/8/8/8/8/8/8/4K2R b K - 7 31', moves: ['e8d7', 'h1h5'], player: 'b', fen: '8/3k4/8/7R/8/8/8/4K3 b - - 9 32' },
  ];
  for (const f of fens) {
    test(`"This position" has the game's real clock and move number: ${f.fen}`, async () => {
      const page = await openPage(browser, site.url, PHONE, { ...QUICK, start: f.start ?? null, moves: f.moves, player: f.player ?? 'w' });
      await openMenu(page);
      await page.getByText('Set up a position').click();
      const field = page.getByRole('textbox', { name: 'This position' });
      assert.equal(await field.inputValue(), f.fen);
      // The whole text is in view: nothing scrolled off to the side or below.
      assert.ok(await field.evaluate((n) => n.scrollWidth <= n.clientWidth && n.scrollHeight <= n.clientHeight));
      await closePage(page);
    });
  }

  const forms = [
    { typed: 'e2-e4', san: '1. e4' },
    { typed: 'E2E4', san: '1. e4' },
    { typed: 'g1-f3', san: '1. Nf3' },
    { typed: '0-0', san: '7. O-O', moves: ITALIAN },
    { typed: 'O-O', san: '7. O-O', moves: ITALIAN },
    { typed: 'o-o', san: '7. O-O', moves: ITALIAN },
    // 1. d4 d5 2. Nc3 Nc6 3. Bf4 Bf5 4. Qd2 Qd7: both may castle queen-side.
    { typed: 'O-O-O', san: '5. O-O-O', moves: ['d2d4', 'd7d5', 'b1c3', 'b8c6', 'c1f4', 'c8f5', 'd1d2', 'd8d7'] },
    { typed: '0-0-0', san: '5. O-O-O', moves: ['d2d4', 'd7d5', 'b1c3', 'b8c6', 'c1f4', 'c8f5', 'd1d2', 'd8d7'] },
  ];
  for (const f of forms) {
    test(`the move field takes ${f.typed}`, async () => {
      const page = await openPage(browser, site.url, DESKTOP, { ...QUICK, moves: f.moves ?? [] });
      await typeMove(page, f.typed);
      const n = (f.moves ?? []).length;
      await waitForMoves(page, n + 2);
      assert.equal((await moveTexts(page))[n], f.san);
      await closePage(page);
    });
  }

  test('a FEN of the board alone starts a game with White to move and the castling the placement allows, and says so', async () => {
    const page = await openPage(browser, site.url, DESKTOP, QUICK);
    await setUp(page, 'r3k3/8/8/8/8/8/8/R3K2R');
    await status(page, 'only the board was given: White to move, castling KQq, no en passant, move 1').waitFor();
    await typeMove(page, 'O-O-O'); // the rights assumed are the rights granted
    await waitForMoves(page, 2);
    assert.match(await page.locator('#pgn-text').inputValue(), /\[FEN "r3k3\/8\/8\/8\/8\/8\/8\/R3K2R w KQq - 0 1"\]/);
    await closePage(page);
  });

  for (const [how, act] of [
    ['tapping the king and then its rook', async (page) => {
      await page.tap('[data-square="e1"]');
      await page.tap('[data-square="h1"]');
    }],
    ['dragging the king onto its rook', async (page) => {
      const from = await page.locator('[data-square="e1"]').boundingBox();
      const to = await page.locator('[data-square="h1"]').boundingBox();
      await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
      await page.mouse.down();
      await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 5 });
      await page.mouse.up();
    }],
  ]) {
    test(`castling by ${how}`, async () => {
      const page = await openPage(browser, site.url, PHONE, { ...QUICK, moves: ITALIAN }, { hasTouch: true });
      if (how.startsWith('tapping')) {
        await page.tap('[data-square="e1"]');
        const targets = await page.$$eval('[data-target]', (nodes) => nodes.map((n) => n.dataset.target).sort());
        assert.deepEqual(targets, ['e2', 'f1', 'g1', 'h1']); // the rook is marked as a target
        await page.tap('[data-square="e1"]');
      }
      await act(page);
      await waitForMoves(page, ITALIAN.length + 2);
      assert.equal((await moveTexts(page))[ITALIAN.length], '7. O-O');
      await closePage(page);
    });
  }

  test('a king whose castling is not legal picks its rook instead', async () => {
    const page = await openPage(browser, site.url, DESKTOP, QUICK);
    await setUp(page, '4kr2/8/8/8/8/8/8/4K2R w K - 0 1'); // the king would cross f1, which the rook on f8 holds
    await page.click('[data-square="e1"]');
    await page.click('[data-square="h1"]');
    const targets = await page.$$eval('[data-target]', (nodes) => nodes.map((n) => n.dataset.target).sort());
    assert.deepEqual(targets, ['f1', 'g1', 'h2', 'h3', 'h4', 'h5', 'h6', 'h7', 'h8']); // the rook's moves
    await closePage(page);
  });

  // The move comes from a search at the new strength, not from the ten-second search: depth 1, or
  // the weakest level's two plies at most.
  const changes = [
    { to: 'Depth 1', thinking: /^depth 1 [^\n]*\n?$/ },
    { to: 'Beginner ~550', thinking: /^(depth [12] [^\n]*\n?)+$/ },
  ];
  for (const c of changes) {
    test(`a strength change applies at once: the running search is ended and started again (${c.to})`, async () => {
      const page = await openPage(browser, site.url, DESKTOP, { ...QUICK, strength: 't10000' });
      await typeMove(page, 'e4');
      await page.waitForFunction(() => !document.getElementById('move-now').disabled); // a long search is under way
      await openNewGame(page);
      await page.getByLabel('Strength').selectOption({ label: c.to });
      await waitForMoves(page, 2);
      assert.match(await thinking(page), c.thinking);
      await page.getByRole('button', { name: 'Cancel' }).click(); // the game goes on at the new strength
      assert.equal((await moveTexts(page)).length, 2);
      await closePage(page);
    });
  }

  test("the strength control lists the engine's levels, weakest first, then full strength", async () => {
    const page = await openPage(browser, site.url, DESKTOP, QUICK);
    const levels = page.getByLabel('Strength').locator('optgroup[label="Levels"] option');
    assert.deepEqual(await levels.allInnerTexts(), ['Beginner ~550', 'Novice ~800', 'Casual ~1050', 'Improver ~1250',
      'Club ~1450', 'Strong club ~1550', 'Advanced ~1750', 'Full strength ~1850']);
    const engineLevels = await page.evaluate(async () => {
      const { Engine, compileEngine } = await import('./engine.js');
      return (await Engine.create(await compileEngine())).levels();
    });
    // The engine's last level is full strength, which the page plays as "l0", within its own time.
    assert.deepEqual(await levels.evaluateAll((nodes) => nodes.map((n) => n.value)),
      [...engineLevels.slice(0, -1).map((elo) => `l${elo}`), 'l0']);
    await closePage(page);
  });

  test('the weakest level looks two plies deep, is kept over a reload, and plays the same game again', async () => {
    const page = await openPage(browser, site.url, DESKTOP, { ...QUICK, moves: ITALIAN });
    await openNewGame(page);
    await page.getByLabel('Strength').selectOption({ label: 'Beginner ~550' });
    await page.getByRole('button', { name: 'Cancel' }).click();
    await typeMove(page, 'O-O');
    await waitForMoves(page, ITALIAN.length + 2);
    assert.match(await thinking(page), /^(depth [12] [^\n]*\n?)+$/);
    const reply = (await moveTexts(page)).at(-1);
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    assert.equal(await page.getByLabel('Strength').inputValue(), 'l600');
    await page.getByRole('button', { name: 'Take back' }).click();
    await waitForMoves(page, ITALIAN.length);
    await typeMove(page, 'O-O');
    await waitForMoves(page, ITALIAN.length + 2);
    assert.equal((await moveTexts(page)).at(-1), reply);
    await closePage(page);
  });
});

describe('the page to a screen reader', () => {
  test('every square is named with its piece, ranks are rows, the board says check, coordinates are not read twice', async () => {
    const page = await openPage(browser, site.url, DESKTOP, { ...QUICK, moves: ['e2e4', 'f7f6', 'd2d4', 'g7g5'] });
    const cell = (name) => page.getByRole('gridcell', { name, exact: true });
    assert.equal(await cell('e4, white pawn').count(), 1);
    assert.equal(await cell('e5, empty').count(), 1);
    assert.equal(await cell('e8, black king').count(), 1);
    assert.equal(await page.getByRole('gridcell').count(), 64);
    assert.equal(await page.getByRole('row', { name: 'rank 4' }).getByRole('gridcell').count(), 8);
    assert.equal(await page.locator('.coordinate').evaluateAll((nodes) => nodes.every((n) => n.closest('[aria-hidden="true"]'))), true);
    await typeMove(page, 'Qh5');
    await page.getByRole('grid', { name: /^Board, Black to move, in check, last move Qh5#/ }).waitFor();
    await closePage(page);
  });

  test("the engine's move is announced once; its thinking is a region read when wanted", async () => {
    const page = await openPage(browser, site.url, DESKTOP, { ...QUICK, strength: 'd5' });
    await page.evaluate(() => {
      window.announced = [];
      const live = [...document.querySelectorAll('[aria-live], [role="status"], [role="log"], [role="alert"]')];
      const observer = new MutationObserver(() => {
        for (const node of live) if (node.textContent !== node.lastSaid) window.announced.push((node.lastSaid = node.textContent));
      });
      for (const node of live) observer.observe(node, { childList: true, subtree: true, characterData: true });
    });
    await typeMove(page, 'e4');
    await waitForMoves(page, 2);
    const reply = (await moveTexts(page))[1].split(' ')[1];
    const announced = await page.evaluate(() => window.announced);
    assert.equal(announced.filter((text) => text.includes(reply)).length, 1, JSON.stringify(announced));
    assert.equal(await page.locator('#thinking').getAttribute('aria-live'), null);
    await openMenu(page);
    assert.ok((await page.getByRole('region', { name: 'Thinking' }).innerText()).includes('depth 5'));
    await closePage(page);
  });

  for (const [name, viewport, colorScheme] of [['phone, light', PHONE, 'light'], ['desktop, dark', DESKTOP, 'dark']]) {
    test(`axe-core finds no serious or critical fault (${name})`, async () => {
      const page = await openPage(browser, site.url, viewport, { ...QUICK, moves: ITALIAN.slice(0, 4), control: '5+3' }, { colorScheme });
      await page.click('[data-square="c2"]'); // a piece picked
      await openMenu(page);
      await page.getByText('Set up a position').click();
      await page.getByText('Game as PGN').click();
      await page.addScriptTag({ path: AXE });
      const violations = await page.evaluate(async () => (await window.axe.run(document)).violations
        .filter((v) => v.impact === 'serious' || v.impact === 'critical')
        .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
      assert.deepEqual(violations, []);
      await closePage(page);
    });
  }

  test('on a phone every control, the moves and the promotion choices are at least 44 × 44 CSS pixels', async () => {
    const page = await openPage(browser, site.url, PHONE,
      { ...QUICK, moves: ['a2a4', 'b7b5', 'a4b5', 'a7a6', 'b5a6', 'c8b7', 'a6b7', 'b8c6'], control: '3+2' }, { hasTouch: true });
    await openMenu(page);
    await page.getByText('Set up a position').click();
    await page.getByText('Game as PGN').click();
    // Each control in view (a check box by its label, which takes the tap) that is smaller.
    const small = async () => page.evaluate(() => [...document.querySelectorAll(
      'button, a, select, input:not([type="checkbox"]), textarea, summary, label.check')]
      .filter((n) => n.getClientRects().length > 0)
      .map((n) => [n.id || n.textContent.trim() || n.getAttribute('aria-label'), n.getBoundingClientRect()])
      .filter(([, r]) => r.width < 44 || r.height < 44)
      .map(([name, r]) => `${name}: ${r.width.toFixed(0)} × ${r.height.toFixed(0)}`));
    assert.deepEqual(await small(), []);
    await closeMenu(page);
    assert.deepEqual(await small(), []);
    await page.tap('[data-square="b7"]');
    await page.tap('[data-square="b8"]');
    const dialog = page.getByRole('dialog', { name: 'Promote to' });
    await dialog.waitFor();
    assert.deepEqual(await small(), []);
    // Each choice shows the piece drawn, as on the board.
    assert.equal(await dialog.locator('button svg.piece-image').count(), 4);
    await dialog.getByRole('button', { name: 'Knight' }).tap();
    await waitForMoves(page, 10);
    await closePage(page);
  });

  test('the pieces are drawn, not letters of a font, the same on every device', async () => {
    const page = await openPage(browser, site.url, PHONE, QUICK);
    assert.equal(await page.locator('#board [data-piece] path.outline').count(), 32);
    const glyphs = await page.locator('#board text').evaluateAll((nodes) => nodes.map((n) => n.textContent).filter((t) => /[\u2654-\u265f]/.test(t)));
    assert.deepEqual(glyphs, []);
    await closePage(page);
  });
});

describe('two tabs', () => {
  test("a second tab takes the game over and the first says so instead of overwriting it", async () => {
    const context = await browser.newContext({ viewport: DESKTOP });
    const open = async () => {
      const page = await context.newPage();
      page.errors = [];
      page.on('pageerror', (error) => page.errors.push(error.message));
      await page.goto(site.url);
      await page.waitForSelector('body[data-ready="true"]');
      return page;
    };
    const first = await open();
    await first.evaluate(([key, game]) => localStorage.setItem(key, JSON.stringify(game)), [STORAGE_KEY, QUICK]);
    await first.reload();
    await first.waitForSelector('body[data-ready="true"]');
    await typeMove(first, 'e4');
    await waitForMoves(first, 2);

    const second = await open();
    await waitForMoves(second, 2); // the first tab's game
    await first.getByRole('alert').filter({ hasText: 'This game is being played in another tab' }).waitFor();
    await typeMove(second, 'd4');
    await waitForMoves(second, 4);
    // The first tab refuses to play on, and its refusal leaves the stored game alone.
    await typeMove(first, 'Nf3');
    await status(first, 'This game is being played in another tab.').waitFor();
    const storedMoves = () => second.evaluate((key) => JSON.parse(localStorage.getItem(key)).moves.length, STORAGE_KEY);
    assert.equal(await storedMoves(), 4);
    // Taken back by the first tab, the game goes on there with every move made in the second.
    await first.getByRole('button', { name: 'Play it here' }).click();
    await waitForMoves(first, 4);
    await second.getByRole('alert').filter({ hasText: 'This game is being played in another tab' }).waitFor();
    assert.deepEqual([...first.errors, ...second.errors], []);
    await context.close();
  });
});

describe('clocks', () => {
  test('a clocked game to a flag fall: the clocks run, take the increment, survive a reload, and the flag ends the game', async () => {
    const page = await openPage(browser, site.url, PHONE, { ...QUICK, control: '3+2' }, { clock: true, hasTouch: true });
    const clock = (colour) => page.getByRole('timer', { name: `${colour}'s clock` });
    assert.equal(await clock('White').innerText(), '3:00');
    await typeMove(page, 'e4'); // the first move starts the clocks
    await waitForMoves(page, 2);
    await page.clock.fastForward(5000); // White thinks five seconds
    await typeMove(page, 'd4');
    await waitForMoves(page, 4);
    await page.clock.runFor(200);
    assert.equal(await clock('White').innerText(), '2:59'); // 3:00 + 0:02 - 0:05 + 0:02
    assert.equal(await clock('Black').innerText(), '3:04'); // the engine's moves took none of the test's time

    await page.clock.fastForward(20000);
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    await page.clock.runFor(200);
    assert.equal(await clock('White').innerText(), '2:39'); // still running through the reload
    await page.clock.fastForward(160000);
    await page.locator('#result').filter({ hasText: 'White lost on time. Black wins.' }).waitFor();
    assert.equal(await clock('White').innerText(), '0:00.0');
    assert.match(await page.locator('#pgn-text').inputValue(), /\[Result "0-1"\]/);
    await typeMove(page, 'Nf3');
    await status(page, 'The game is over').waitFor();
    await closePage(page);
  });

  test('a flag fall is a draw when the side with time cannot mate', async () => {
    const page = await openPage(browser, site.url, DESKTOP, { ...QUICK, control: '1+0' }, { clock: true });
    await setUp(page, '4k3/8/8/8/8/8/4P3/4K3 w - - 0 1');
    await typeMove(page, 'e3');
    await waitForMoves(page, 2);
    await page.clock.fastForward(61000);
    await page.locator('#result').filter({ hasText: 'White lost on time, but Black cannot mate: the game is drawn.' }).waitFor();
    assert.match(await page.locator('#pgn-text').inputValue(), /\[Result "1\/2-1\/2"\]/);
    await closePage(page);
  });

  test('a clocked game to mate: the clocks stop, the banner says why and offers a new game and review', async () => {
    const page = await openPage(browser, site.url, DESKTOP, QUICK, { clock: true });
    await openNewGame(page);
    await page.getByRole('combobox', { name: 'Clock' }).selectOption('5+3');
    await page.getByRole('button', { name: 'Start' }).click();
    await setUp(page, '7k/8/8/8/8/8/1R6/R3K3 w - - 0 1');
    await typeMove(page, 'Ra7');
    await waitForMoves(page, 2); // Kg8, the only move
    await page.clock.fastForward(4000);
    await typeMove(page, 'Rb8');
    await page.locator('#result').filter({ hasText: 'Checkmate. White wins.' }).waitFor();
    const white = page.getByRole('timer', { name: "White's clock" });
    assert.equal(await white.innerText(), '5:02'); // 5:00 + 3 - 4 + 3
    await page.clock.fastForward(30000);
    assert.equal(await white.innerText(), '5:02'); // stopped
    await page.locator('#game-over').getByRole('button', { name: 'Review' }).click();
    assert.equal(await page.locator('#board [data-piece]').count(), 4);
    assert.ok(await page.locator('#game-over').isHidden());
    await page.getByRole('button', { name: 'Back to the game' }).click();
    await page.locator('#game-over').getByRole('button', { name: 'New game' }).click();
    await waitForMoves(page, 0);
    assert.equal(await white.innerText(), '5:00');
    await closePage(page);
  });

  test('the engine thinks within its own clock, by the same rule as the UCI program', async () => {
    const page = await openPage(browser, site.url, DESKTOP, { ...QUICK, strength: 't10000', control: '1+0' }, { clock: true });
    await page.evaluate(() => {
      window.searches = [];
      const post = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function record(message, ...rest) {
        if (message?.type === 'search') window.searches.push({ depth: message.depth, timeMs: message.timeMs });
        return post.call(this, message, ...rest);
      };
    });
    await typeMove(page, 'e4');
    await waitForMoves(page, 2);
    // 60 s over 30 moves, less 30 ms of lag for each of them and one more: 1969 ms, not 10 s.
    assert.deepEqual(await page.evaluate(() => window.searches), [{ depth: 32, timeMs: 1969 }]);
    await closePage(page);
  });
});

describe('playing on', () => {
  test('review by tapping a move, the arrow keys, Home and End; playing from an earlier position asks first', async () => {
    const page = await openPage(browser, site.url, DESKTOP, { ...QUICK, moves: ITALIAN.slice(0, 6) });
    const pieces = () => page.locator('#board [data-piece]').evaluateAll((nodes) => nodes.map((n) => n.dataset.piece).sort().join(' '));
    const live = await pieces();
    await page.getByRole('button', { name: '2. Nf3' }).click();
    assert.ok((await pieces()).includes('f3') && !(await pieces()).includes('c6'));
    await page.getByRole('button', { name: 'Back a move' }).focus();
    await page.keyboard.press('ArrowLeft'); // after 1… e5
    assert.equal(await page.getByRole('button', { name: '1… e5' }).getAttribute('aria-current'), 'true');
    await page.keyboard.press('Home');
    assert.equal(await page.locator('#board [data-piece="e2"]').count(), 1);
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('End');
    assert.equal(await pieces(), live);
    await page.getByRole('button', { name: '2. Nf3' }).click();
    await page.getByRole('button', { name: 'Back to the game' }).click();
    assert.equal(await pieces(), live);

    // From the position after 2. Nf3, Black to move: the player is asked, refuses, then agrees.
    await page.getByRole('button', { name: '2. Nf3' }).click();
    await typeMove(page, 'd6');
    const ask = page.getByRole('dialog').filter({ hasText: 'The 3 later moves of the game will be replaced' });
    await ask.getByRole('button', { name: 'Cancel' }).click();
    assert.equal((await moveTexts(page)).length, 6);
    await typeMove(page, 'd6');
    await ask.getByRole('button', { name: 'Replace them' }).click();
    await waitForMoves(page, 5); // the engine, now White, replied
    assert.equal((await moveTexts(page))[3], '2… d6');
    assert.equal(await page.getByLabel('You play').inputValue(), 'b');
    await closePage(page);
  });

  test('a hint marks the best move for the player; the evaluation is for White and shows mate as mate', async () => {
    const page = await openPage(browser, site.url, DESKTOP, { ...QUICK, moves: ['e2e4', 'e7e5'] });
    await page.getByRole('button', { name: 'Hint' }).click();
    await status(page, /^Hint: \S+\.$/).waitFor();
    assert.equal(await page.locator('#board rect.hinted').count(), 2);
    await typeMove(page, 'Qh5');
    await waitForMoves(page, 4);
    assert.equal(await page.locator('#board rect.hinted').count(), 0);
    assert.match(await page.locator('#eval-text').innerText(), /^Evaluation [+-]\d+\.\d\d \(for White, depth 1\)$/);
    await closePage(page);

    // The engine, Black, mates at once: the score is White's, mated.
    const mate = await openPage(browser, site.url, DESKTOP, { ...QUICK, strength: 'd2', moves: ['f2f3', 'e7e5'] });
    await typeMove(mate, 'g4');
    await mate.locator('#result').filter({ hasText: 'Checkmate. Black wins.' }).waitFor();
    assert.equal(await mate.locator('#eval-text').innerText(), 'Evaluation -#1 (for White, depth 2)');
    await closePage(mate);
  });

  test('resigning asks first, then ends the game with the reason', async () => {
    const page = await openPage(browser, site.url, PHONE, { ...QUICK, moves: ['e2e4', 'e7e5'] }, { hasTouch: true });
    await page.getByRole('button', { name: 'Resign' }).tap();
    await page.getByRole('dialog').getByRole('button', { name: 'Cancel' }).tap();
    assert.equal(await page.locator('#result').innerText(), '');
    await page.getByRole('button', { name: 'Resign' }).tap();
    await page.getByRole('dialog').getByRole('button', { name: 'Resign' }).tap();
    await page.locator('#result').filter({ hasText: 'White resigned. Black wins.' }).waitFor();
    assert.match(await page.locator('#pgn-text').inputValue(), /\[Result "0-1"\][\s\S]*\[Termination "White resigned. Black wins."\]/);
    await closePage(page);
  });

  const offers = [
    { name: 'before move 30 it declines', start: null, move: 'e4', said: 'The engine declines: it takes a draw only from move 30 on.' },
    { name: 'from move 30, worse off, it agrees', start: '4k3/8/8/8/8/8/8/R3K3 w - - 0 40', move: 'Kd2', result: 'Draw agreed.' },
    { name: 'from move 30, better off, it declines', start: 'r3k3/8/8/8/8/8/8/4K3 w - - 0 40', move: 'Kd2', said: 'The engine declines the draw: it thinks it stands better.' },
  ];
  for (const o of offers) {
    test(`a draw offer: ${o.name}`, async () => {
      const page = await openPage(browser, site.url, DESKTOP, { ...QUICK, start: o.start });
      await typeMove(page, o.move);
      await waitForMoves(page, 2);
      await page.getByRole('button', { name: 'Offer draw' }).click();
      if (o.result) await page.locator('#result').filter({ hasText: o.result }).waitFor();
      else await status(page, o.said).waitFor();
      await closePage(page);
    });
  }

  test('captured material beside the board', async () => {
    const page = await openPage(browser, site.url, PHONE, { ...QUICK, moves: ['e2e4', 'd7d5', 'e4d5', 'g8f6', 'f1b5', 'c7c6', 'd5c6', 'd8d2'] });
    assert.equal(await page.locator('#captured-w').getAttribute('aria-label'), 'has taken 2 pawns');
    assert.equal(await page.locator('#captured-b').getAttribute('aria-label'), 'has taken 1 pawn');
    assert.equal(await page.locator('#captured-w svg').count(), 2);
    assert.equal(await page.locator('#captured-w .advantage').innerText(), '+1');
    await closePage(page);
  });

  const pgns = [
    { name: 'a game with tags, comments, variations and annotations', text: '[Event "x"]\n[White "a"]\n\n1. e4 {best} e5 (1... c5 2. Nf3 (2. c3)) 2. Nf3 $1 Nc6!? 3. Bb5 *', moves: 5, player: 'b', first: '1. e4' },
    { name: 'a game from a FEN', text: '[SetUp "1"]\n[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 12"]\n\n12. e4 Kd7 *', moves: 2, player: 'w', first: '12. e4' },
  ];
  for (const p of pgns) {
    test(`PGN import: ${p.name} is replayed and the game goes on from its end`, async () => {
      const page = await openPage(browser, site.url, DESKTOP, QUICK);
      await openMenu(page);
      await page.getByText('Game as PGN').click();
      await page.getByRole('textbox', { name: /^PGN/ }).fill(p.text);
      await page.getByRole('button', { name: 'Load PGN' }).click();
      await waitForMoves(page, p.moves); // the player has the side to move
      assert.equal((await moveTexts(page))[0], p.first);
      assert.equal(await page.getByLabel('You play').inputValue(), p.player);
      await closePage(page);
    });
  }

  test('PGN import: a bad PGN names the move at fault and leaves the game alone', async () => {
    const page = await openPage(browser, site.url, DESKTOP, { ...QUICK, moves: ['d2d4', 'd7d5'] });
    await openMenu(page);
    await page.getByText('Game as PGN').click();
    await page.getByRole('textbox', { name: /^PGN/ }).fill('1. e4 e5 2. Nf3 Ke7 3. Ke3 *');
    await page.getByRole('button', { name: 'Load PGN' }).click();
    await status(page, "The PGN's move 3. Ke3 is not legal there: no white king can move to e3. The game is unchanged.").waitFor();
    assert.deepEqual(await moveTexts(page), ['1. d4', '1… d5']);
    await closePage(page);
  });

  test('sound is off until switched on, then a move sounds', async () => {
    const page = await openPage(browser, site.url, DESKTOP, QUICK);
    await page.evaluate(() => {
      window.tones = 0;
      const create = AudioContext.prototype.createOscillator;
      AudioContext.prototype.createOscillator = function counted() {
        window.tones++;
        return create.call(this);
      };
    });
    await typeMove(page, 'e4');
    await waitForMoves(page, 2);
    assert.equal(await page.evaluate(() => window.tones), 0);
    await openMenu(page);
    await page.getByLabel('Sound').check();
    await closeMenu(page);
    const switchedOn = await page.evaluate(() => window.tones);
    await typeMove(page, 'd4');
    await waitForMoves(page, 4);
    assert.ok((await page.evaluate(() => window.tones)) > switchedOn);
    await closePage(page);
  });

  test('dark mode follows the system; the thinking sign shows while the engine thinks', async () => {
    const page = await openPage(browser, site.url, PHONE, { ...QUICK, strength: 't10000' }, { colorScheme: 'dark' });
    const background = await page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
    assert.equal(background, 'rgb(22, 32, 44)');
    const sign = page.locator('#thinking-sign');
    assert.ok(await sign.isHidden());
    await typeMove(page, 'e4');
    await sign.waitFor();
    await page.getByRole('button', { name: 'Move now' }).click();
    await waitForMoves(page, 2);
    assert.ok(await sign.isHidden());
    await closePage(page);
  });
});

describe('nothing stale', () => {
  for (const way of WAYS) {
    test(`in review the evaluation, the FEN and the status are the position's shown (${way.name})`, async () => {
      const page = await openFor(way, QUICK);
      const evaluation = page.locator('#eval-text');
      const fen = page.locator('#fen-now');
      const said = page.locator('#status');
      await playOn(page, way, 'e2', 'e4');
      await waitForMoves(page, 2);
      await playOn(page, way, 'd2', 'd4');
      await waitForMoves(page, 4);
      const uci = await page.evaluate((key) => JSON.parse(localStorage.getItem(key)).moves, STORAGE_KEY);
      const afterE4 = await evaluationOf(page, uci.slice(0, 1), 1);
      const live = await evaluationOf(page, uci.slice(0, 3), 1);
      assert.equal(await evaluation.innerText(), live);
      const liveFen = await fen.inputValue();

      await press(way, page.getByRole('button', { name: '1. e4', exact: true }));
      assert.equal(await evaluation.innerText(), afterE4);
      assert.match(await fen.inputValue(), /^rnbqkbnr\/pppppppp\/8\/8\/4P3\/8\/PPPP1PPP\/RNBQKBNR b KQkq \S+ 0 1$/);
      assert.equal(await said.innerText(), 'Reviewing the position after 1. e4: Black to move.');
      // After the engine's reply, its best move from there: the same search's score.
      if (way.input === 'keyboard') await page.keyboard.press('ArrowRight');
      else await press(way, page.getByRole('button', { name: /^1… / }));
      assert.equal(await evaluation.innerText(), afterE4);
      assert.match(await said.innerText(), /^Reviewing the position after 1… \S+: White to move\.$/);
      await press(way, page.getByRole('button', { name: 'First position' }));
      assert.equal(await evaluation.innerText(), 'Evaluation: not searched in this position');
      assert.equal(await fen.inputValue(), 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1');
      assert.equal(await said.innerText(), 'Reviewing the position after no moves: White to move.');
      await press(way, page.getByRole('button', { name: 'Back to the game' }));
      assert.equal(await evaluation.innerText(), live);
      assert.equal(await fen.inputValue(), liveFen);
      assert.equal(await said.innerText(), 'Back to the game: White to move.');
      await closePage(page);
    });

    test(`a game end clears what came before: the evaluation after mate, the status after resigning (${way.name})`, async () => {
      const page = await openFor(way, { ...QUICK, start: '7k/8/8/8/8/8/1R6/R3K3 w - - 0 1' });
      await playOn(page, way, 'a1', 'a7');
      await waitForMoves(page, 2); // Kg8, the only move
      assert.match(await page.locator('#eval-text').innerText(), /^Evaluation [+-]/);
      await playOn(page, way, 'b2', 'b8');
      await page.locator('#result').filter({ hasText: 'Checkmate. White wins.' }).waitFor();
      assert.equal(await page.locator('#eval-text').innerText(), 'Evaluation 1-0 (checkmate)');
      await closePage(page);

      const declined = await openFor(way, QUICK);
      await playOn(declined, way, 'e2', 'e4');
      await waitForMoves(declined, 2);
      await press(way, declined.getByRole('button', { name: 'Offer draw' }));
      await status(declined, 'The engine declines').waitFor();
      await press(way, declined.getByRole('button', { name: 'Resign' }));
      await press(way, declined.getByRole('dialog').getByRole('button', { name: 'Resign' }));
      await declined.locator('#result').filter({ hasText: 'White resigned. Black wins.' }).waitFor();
      assert.equal(await declined.locator('#status').innerText(), '');
      await closePage(declined);
    });
  }
});

describe('the small things', () => {
  // A pawn on the seventh rank for each side, the player's to promote; Black's board is turned.
  const PROMOTING = {
    w: { start: '4k3/1P6/8/8/8/8/8/4K3 w - - 0 1', from: 'b7', to: 'b8', typed: 'b8', san: '1. b8=N', square: 'b8', piece: 'white knight' },
    b: { start: '4k3/8/8/8/8/8/6p1/4K3 b - - 0 1', from: 'g2', to: 'g1', typed: 'g2g1', san: '1… g1=N', square: 'g1', piece: 'black knight' },
  };
  for (const [i, way] of WAYS.entries()) {
    const side = i % 2 === 0 ? 'w' : 'b';
    const p = PROMOTING[side];
    test(`a promotion's choices stand over its file, from the last rank in (${way.name}, ${side === 'w' ? 'White' : 'Black'})`, async () => {
      const page = await openFor(way, { ...QUICK, player: side, start: p.start });
      const choices = page.getByRole('dialog', { name: 'Promote to' });
      // The keyboard types the move without its piece; touch and mouse play it on the board.
      const ask = () => (way.input === 'keyboard' ? typeMove(page, p.typed) : playOn(page, way, p.from, p.to));
      await ask();
      await choices.waitFor();
      const square = await box(page.locator(`[data-square="${p.to}"]`));
      const names = ['Queen', 'Knight', 'Rook', 'Bishop'];
      const step = Math.max(square.height, 44); // a square each, but never less than a finger's width
      for (const [row, name] of names.entries()) {
        const b = await box(choices.getByRole('button', { name }));
        assert.ok(Math.abs((b.left + b.right) / 2 - (square.left + square.right) / 2) < 1, `${name} over the file`);
        assert.ok(Math.abs(b.top - (square.top + row * step)) < 1, `${name} in row ${row} from the last rank`);
      }
      // Cancelled (Escape, or a tap beside the choices), nothing is played.
      if (way.input === 'keyboard') await page.keyboard.press('Escape');
      else await press(way, page.locator('.promotion'));
      await choices.waitFor({ state: 'detached' });
      assert.equal(await page.locator(`[data-piece="${p.from}"]`).count(), 1);
      await ask();
      if (way.input === 'keyboard') {
        assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Queen');
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('Enter');
      } else {
        await press(way, choices.getByRole('button', { name: 'Knight' }));
      }
      await page.locator(`[data-piece="${p.square}"][data-name="${p.piece}"]`).waitFor();
      assert.equal((await moveTexts(page))[0], p.san);
      await closePage(page);
    });
  }

  for (const way of WAYS) {
    test(`the board's cells take the focus one at a time and are read as the arrows reach them (${way.name.split(',')[0]})`, async () => {
      const page = await openPage(browser, site.url, way.viewport, QUICK);
      const focused = () => page.evaluate(() => [document.activeElement.getAttribute('role'), document.activeElement.getAttribute('aria-label')]);
      // One stop in the tab order: Tab comes to the cursor's cell, and leaves the board at once.
      let reached = null;
      for (let i = 0; i < 30 && !reached; i++) {
        await page.keyboard.press('Tab');
        const [role, name] = await focused();
        if (role === 'gridcell') reached = name;
      }
      assert.equal(reached, 'e2, white pawn');
      assert.equal(await page.locator('#board [tabindex="0"]').count(), 1);
      await page.keyboard.press('ArrowUp');
      assert.deepEqual(await focused(), ['gridcell', 'e3, empty']);
      assert.equal(await page.locator('[data-square="e3"]').getAttribute('tabindex'), '0');
      assert.equal(await page.locator('[data-square="e2"]').getAttribute('tabindex'), '-1');
      for (const key of ['ArrowDown', 'Enter', 'ArrowUp', 'ArrowUp', 'Enter']) await page.keyboard.press(key);
      await waitForMoves(page, 2);
      assert.deepEqual(await focused(), ['gridcell', 'e4, white pawn']); // the reply drew the board again; the focus stayed
      await page.keyboard.press('End');
      assert.deepEqual(await focused(), ['gridcell', 'h4, empty']);
      await page.keyboard.press('Shift+Tab');
      assert.notEqual((await focused())[0], 'gridcell');
      await closePage(page);
    });
  }

  for (const colorScheme of ['light', 'dark']) {
    test(`text stands out at 4.5:1 or more against what is behind it (${colorScheme})`, async () => {
      // A clock under ten seconds and running, disabled buttons, the last move under a coordinate.
      const page = await openPage(browser, site.url, DESKTOP,
        { ...QUICK, moves: ['a2a4', 'h7h6'], control: '1+0', clock: { w: 5000, b: 60000, inc: 0, since: null } }, { colorScheme });
      await openMenu(page);
      await page.getByText('Set up a position').click();
      await page.getByText('Game as PGN').click();
      const low = await page.evaluate(() => {
        const parse = (text) => {
          const [r, g, b, a = 1] = text.match(/[\d.]+/g).map(Number);
          return { r, g, b, a };
        };
        const over = (top, under, alpha = top.a) => ({
          r: top.r * alpha + under.r * (1 - alpha), g: top.g * alpha + under.g * (1 - alpha), b: top.b * alpha + under.b * (1 - alpha), a: 1,
        });
        const luminance = ({ r, g, b }) => [r, g, b].map((v) => {
          const c = v / 255;
          return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
        }).reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
        const ratio = (a, b) => {
          const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
          return (x + 0.05) / (y + 0.05);
        };
        // The colour behind an element: its own background or its nearest ancestor's, blended down.
        const behind = (node) => {
          const layers = [];
          for (let n = node; n; n = n.parentElement) {
            const c = parse(getComputedStyle(n).backgroundColor);
            if (c.a > 0) layers.push(c);
            if (c.a === 1) break;
          }
          return layers.reverse().reduce((under, top) => over(top, under), { r: 255, g: 255, b: 255, a: 1 });
        };
        const found = [];
        const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        for (let text = walker.nextNode(); text; text = walker.nextNode()) {
          const node = text.parentElement;
          if (!text.textContent.trim() || node.closest('svg, [hidden], .visually-hidden') || node.getClientRects().length === 0) continue;
          if (getComputedStyle(node).visibility !== 'visible') continue;
          const r = ratio(parse(getComputedStyle(node).color), behind(node));
          if (r < 4.5) found.push(`${text.textContent.trim().slice(0, 30)}: ${r.toFixed(2)}`);
        }
        // The coordinates, against their square and the marks drawn on it.
        const board = document.querySelector('#board svg');
        for (const label of board.querySelectorAll('text.coordinate')) {
          const [x, y] = [Math.floor(Number(label.getAttribute('x'))), Math.floor(Number(label.getAttribute('y')))];
          const at = (selector) => [...board.querySelectorAll(selector)].filter((n) => Number(n.getAttribute('x')) === x && Number(n.getAttribute('y')) === y);
          let colour = parse(getComputedStyle(at('[role="gridcell"]')[0]).fill);
          for (const mark of at('[aria-hidden="true"] rect')) {
            const style = getComputedStyle(mark);
            if (style.fill !== 'none') colour = over(parse(style.fill), colour, Number(style.fillOpacity));
          }
          const r = ratio(parse(getComputedStyle(label).fill), colour);
          if (r < 4.5) found.push(`coordinate ${label.textContent} at ${x},${y}: ${r.toFixed(2)}`);
        }
        return found;
      });
      assert.deepEqual(low, []);
      assert.ok(await page.locator('.clock.low').count() > 0 && await page.locator('button:disabled').count() > 0, 'the cases looked at');
      await closePage(page);
    });
  }
});

describe('a game that feels like one', () => {
  // Records the pieces' glides: [square the piece comes to, duration in ms].
  const recordGlides = (page) => page.evaluate(() => {
    window.glides = [];
    const animate = Element.prototype.animate;
    Element.prototype.animate = function recorded(keyframes, options) {
      if (this.dataset.piece) window.glides.push([this.dataset.piece, options.duration]);
      return animate.call(this, keyframes, options);
    };
  });
  const glides = (page) => page.evaluate(() => window.glides.splice(0));

  for (const way of WAYS) {
    test(`moves glide, both sides', a take-back's and review's, and not when the system asks for less motion (${way.name})`, async () => {
      for (const reducedMotion of ['no-preference', 'reduce']) {
        const page = await openFor(way, QUICK);
        await page.emulateMedia({ reducedMotion });
        await page.reload();
        await page.waitForSelector('body[data-ready="true"]');
        await recordGlides(page);
        await playOn(page, way, 'e2', 'e4');
        await waitForMoves(page, 2);
        const reply = await page.evaluate((key) => JSON.parse(localStorage.getItem(key)).moves[1], STORAGE_KEY);
        const played = await glides(page);
        await press(way, page.getByRole('button', { name: 'Review' }));
        const reviewed = await glides(page);
        await press(way, page.getByRole('button', { name: 'Back to the game' }));
        await glides(page);
        await press(way, page.getByRole('button', { name: 'Take back' }));
        await waitForMoves(page, 0);
        const takenBack = await glides(page);
        if (reducedMotion === 'reduce') {
          assert.deepEqual([...played, ...reviewed, ...takenBack], []);
        } else {
          const each = (list) => list.map(([square, ms]) => `${square} ${ms >= 150 && ms <= 250 ? 'in time' : `${ms} ms`}`).sort();
          assert.deepEqual(each(played), ['e4 in time', `${reply.slice(2, 4)} in time`].sort());
          assert.deepEqual(each(reviewed), [`${reply.slice(0, 2)} in time`]);
          assert.deepEqual(each(takenBack), ['e2 in time', `${reply.slice(0, 2)} in time`].sort());
        }
        await closePage(page);
      }
    });
  }

  // From the start after 1. e4: 20 moves for Black, no captures. After 1. e4 d5 2. exd5 Qxd5 3.
  // Nc3: 44 moves for Black, three of them captures. A king and pawn ending: 4 moves.
  const positions = [
    { name: 'the opening', moves: ['e2e4'], pause: 760 },
    { name: 'a middle game with captures', moves: ['e2e4', 'd7d5', 'e4d5', 'd8d5', 'b1c3'], pause: 1500 },
    { name: 'an ending', start: '8/8/8/4k3/8/8/4PK2/8 w - - 0 50', moves: ['f2f3'], pause: 400 },
  ];
  for (const p of positions) {
    test(`a level's move comes after a pause a person might take: ${p.name}`, async () => {
      const page = await openPage(browser, site.url, DESKTOP, { ...QUICK, strength: 'l1000', start: p.start ?? null, moves: p.moves.slice(0, -1) },
        { clock: true });
      await typeMove(page, p.moves.at(-1));
      // The move is found, then held, the thinking sign showing, until the pause has passed on the page's clock.
      await page.locator('#thinking-sign[data-phase="pause"]').waitFor();
      let waited = 0;
      while ((await page.locator('#moves li').count()) === p.moves.length && waited < 2000) {
        await page.clock.runFor(20);
        waited += 20;
      }
      assert.ok(waited >= p.pause && waited < p.pause + 20, `shown after ${waited} ms`);
      assert.ok(await page.locator('#thinking-sign').isHidden());
      await closePage(page);
    });
  }

  test('full strength keeps its own time, and a level never pauses beyond its clock', async () => {
    const full = await openPage(browser, site.url, DESKTOP, { ...QUICK, strength: 'l0' }, { clock: true });
    await typeMove(full, 'e4');
    await waitForMoves(full, 2); // the page's clock stood still: no pause was waited for
    await closePage(full);

    // Three seconds left: the UCI program's rule gives the move 80 ms, under the 760 ms the position asks.
    const page = await openPage(browser, site.url, DESKTOP,
      { ...QUICK, strength: 'l1000', control: '1+0', clock: { w: 60000, b: 3000, inc: 0, since: null } }, { clock: true });
    await typeMove(page, 'e4');
    await page.locator('#thinking-sign[data-phase="pause"]').waitFor();
    await page.clock.runFor(75);
    assert.equal(await page.locator('#moves li').count(), 1);
    await page.clock.runFor(5);
    await waitForMoves(page, 2);
    await closePage(page);
  });

  for (const [name, viewport] of Object.entries(VIEWPORTS)) {
    test(`at ${name} size the game is played without scrolling: the opponent above the board, the player below, the strip and the toolbar`, async () => {
      const page = await openPage(browser, site.url, viewport, { ...QUICK, moves: ITALIAN, control: '5+3' }, { hasTouch: viewport.width < 1000 });
      const inView = async (locator, what) => {
        const b = await box(locator);
        assert.ok(b.height > 0 && b.top >= -0.5 && b.left >= -0.5 && b.bottom <= viewport.height + 0.5 && b.right <= viewport.width + 0.5,
          `${what} in view: ${JSON.stringify(b)}`);
        return b;
      };
      assert.ok(await page.evaluate(() => document.documentElement.scrollHeight <= innerHeight && document.documentElement.scrollWidth <= innerWidth),
        'nothing to scroll');
      const board = await inView(page.locator('#board svg'), 'the board');
      const opponent = await inView(page.locator('#player-b'), "the opponent's row");
      const player = await inView(page.locator('#player-w'), "the player's row");
      assert.ok(opponent.bottom <= board.top + 0.5 && player.top >= board.bottom - 0.5, 'the opponent above, the player below');
      for (const colour of ['White', 'Black']) await inView(page.getByRole('timer', { name: `${colour}'s clock` }), `${colour}'s clock`);
      for (const colour of ['w', 'b']) assert.equal(await page.locator(`#player-${colour} #captured-${colour}`).count(), 1, 'taken pieces in the row');
      await inView(page.getByRole('button', { name: '6… a6' }), 'the last move in the strip');
      const strip = await box(page.locator('#moves'));
      assert.ok(strip.height < 60, `the moves in one row: ${strip.height} px`);
      const toolbar = page.getByRole('toolbar', { name: 'Actions' });
      await inView(toolbar, 'the toolbar');
      assert.deepEqual(await toolbar.getByRole('button').evaluateAll((nodes) => nodes.map((n) => n.textContent.trim())),
        ['Take back', 'Hint', 'Flip', 'Review', 'Draw', 'Resign', 'Menu']);
      // The rest is behind the menu; the move field is there for the keyboard.
      for (const id of ['book', 'show-eval', 'sound', 'fen', 'pgn-text']) assert.ok(await page.locator(`#menu #${id}`).isHidden(), id);
      await moveField(page).focus();
      await inView(moveField(page), 'the move field, while it has the focus');
      await closePage(page);
    });
  }

  for (const way of WAYS) {
    test(`a new game is chosen in its sheet (side, strength, clock), and the choice is kept (${way.name})`, async () => {
      const page = await openFor(way, QUICK);
      for (const id of ['side', 'strength', 'time-control']) assert.ok(await page.locator(`#${id}`).isHidden(), `${id} out of view`);
      await press(way, page.getByRole('button', { name: 'Menu', exact: true }));
      await press(way, page.getByRole('button', { name: 'New game' }));
      const sheet = page.getByRole('dialog', { name: 'New game' });
      await sheet.getByLabel('You play').selectOption('b');
      await sheet.getByLabel('Strength').selectOption('d2');
      await sheet.getByRole('combobox', { name: 'Clock' }).selectOption('3+2');
      await press(way, sheet.getByRole('button', { name: 'Start' }));
      await waitForMoves(page, 1); // the engine, White, opens
      assert.ok(await sheet.isHidden());
      assert.equal(await page.getByRole('timer', { name: "Black's clock" }).innerText(), '3:00');
      const engineRow = await box(page.locator('#player-w'));
      assert.ok(engineRow.bottom <= (await box(page.locator('#board svg'))).top + 0.5, 'the engine, now White, above the board');
      await page.reload();
      await page.waitForSelector('body[data-ready="true"]');
      await openNewGame(page);
      assert.deepEqual([await sheet.getByLabel('You play').inputValue(), await sheet.getByLabel('Strength').inputValue(),
        await sheet.getByRole('combobox', { name: 'Clock' }).inputValue()], ['b', 'd2', '3+2']);
      // Cancelled, the game goes on as it was.
      await press(way, sheet.getByRole('button', { name: 'Cancel' }));
      assert.equal((await moveTexts(page)).length, 1);
      await closePage(page);
    });
  }

  test('a first visit plays a level in the middle', async () => {
    const page = await openPage(browser, site.url, PHONE);
    assert.equal(await page.getByLabel('Strength').inputValue(), 'l1200');
    await closePage(page);
  });
});

describe('PGN as players have it', () => {
  // A database's export: a '%' line, tag pairs two to a line, a bracket and escaped quotes in
  // values, comments both ways, a NAG and a mark, a variation within a variation, and a second game.
  const DATABASE = `% exported from a database
[Event "Hoogovens \\"A\\" group"] [Site "Wijk aan Zee [NED]"]
[Date "1999.01.20"][Round "4"]
[White "Kasparov, Garry"] [Black "Topalov, Veselin"] [Result "1-0"]
[ECO "B07"]

{A Pirc.} 1. e4 d6 2. d4 Nf6 3. Nc3 g6 4. Be3 Bg7 5. Qd2 c6 $6 6. f3 b5!? (6... O-O 7. O-O-O (7. g4)) 7. Nge2 ; round to c1
Nbd7 8. Bh6 Bxh6 9. Qxh6 Bb7 10. a3 e5 11. O-O-O Qe7 12. Kb1 a6 1-0

[Event "Blitz"]
[White "A"]
[Black "B"]
[Result "*"]

1. d4 d5 2. c4 e6 *
`;

  // Opens the PGN section and loads text into it.
  async function loadText(page, way, text) {
    await openMenu(page);
    const section = page.locator('details.pgn');
    if (!(await section.evaluate((node) => node.open))) await press(way, page.getByText('Game as PGN'));
    await page.getByRole('textbox', { name: /^PGN/ }).fill(text);
    await press(way, page.getByRole('button', { name: 'Load PGN' }));
  }

  for (const way of WAYS) {
    test(`a database's file of two games: a list to choose from, the game with its tags and comments kept (${way.name})`, async () => {
      const page = await openFor(way, QUICK);
      await loadText(page, way, DATABASE);
      await status(page, 'The PGN holds 2 games: choose one.').waitFor();
      const games = page.getByRole('list', { name: 'Games in the PGN' }).getByRole('button');
      assert.deepEqual(await games.allInnerTexts(), [
        '1. Kasparov, Garry – Topalov, Veselin, Hoogovens "A" group 1999.01.20: 1-0, 24 half-moves',
        '2. A – B, Blitz: *, 4 half-moves',
      ]);
      await press(way, games.first());
      await waitForMoves(page, 24);
      await status(page, 'Loaded 24 moves from the PGN; it ended 1-0. 1 variation was set aside.').waitFor();
      assert.equal(await page.locator('#result').innerText(), 'The game ended 1-0.');
      const text = await page.locator('#pgn-text').inputValue();
      assert.ok(text.startsWith(['[Event "Hoogovens \\"A\\" group"]', '[Site "Wijk aan Zee [NED]"]', '[Date "1999.01.20"]',
        '[Round "4"]', '[White "Kasparov, Garry"]', '[Black "Topalov, Veselin"]', '[Result "1-0"]', '[ECO "B07"]', '', '{A Pirc.} 1. e4 d6'].join('\n')), text);
      assert.ok(text.replace(/\n/g, ' ').includes('5. Qd2 c6 $6 6. f3 b5 $5 7. Nge2 {round to c1} 7... Nbd7 8. Bh6'), text);
      assert.ok(text.trimEnd().endsWith('12. Kb1 a6 1-0'), text);
      // Kept over a reload, and the other game of the file is a choice away.
      await page.reload();
      await page.waitForSelector('body[data-ready="true"]');
      assert.equal(await page.locator('#pgn-text').inputValue(), text);
      await loadText(page, way, DATABASE);
      await press(way, page.getByRole('list', { name: 'Games in the PGN' }).getByRole('button').nth(1));
      await waitForMoves(page, 4);
      assert.equal(await page.getByLabel('You play').inputValue(), 'w');
      assert.match(await page.locator('#pgn-text').inputValue(), /\[White "A"\][\s\S]*\n1\. d4 d5 2\. c4 e6 \*\n$/);
      await closePage(page);
    });
  }

  const faults = [
    { name: 'a king that cannot get there', text: '1. e4 e5 2. Nf3 Ke7 3. Ke3 *', said: "The PGN's move 3. Ke3 is not legal there: no white king can move to e3." },
    { name: 'two knights that can', text: '1. Nf3 e5 2. d3 e4 3. Nd2 *', said: "The PGN's move 3. Nd2 is not legal there: it could be Nbd2 or Nfd2." },
    { name: 'a word that is no move', text: '1. e4 e5 2. Xy4 Nc6 *', said: "The PGN's move 2. Xy4 is not legal there: it is not a move as SAN or coordinates write one." },
    { name: 'a move after mate', text: '1. f3 e5 2. g4 Qh4# 3. a3 *', said: "The PGN's move 3. a3 is not legal there: the game had already ended." },
    { name: 'a tag pair left open', text: '[Event "Blitz]\n\n1. e4 *', said: "The PGN's move 1. [Event \"Blitz] is not legal there: it is not a move as SAN or coordinates write one." },
  ];
  for (const f of faults) {
    test(`a PGN at fault names the move and why, and leaves the game alone: ${f.name}`, async () => {
      const page = await openPage(browser, site.url, DESKTOP, { ...QUICK, moves: ['d2d4', 'd7d5'] });
      await loadText(page, WAYS[3], f.text);
      await status(page, `${f.said} The game is unchanged.`).waitFor();
      assert.deepEqual(await moveTexts(page), ['1. d4', '1… d5']);
      await closePage(page);
    });
  }

  for (const way of WAYS) {
    test(`Share gives the PGN and a link that opens the page at the game's position (${way.name})`, async () => {
      // Where the browser shares, the system's sheet gets both; where not, they are copied.
      const shares = way.input === 'touch';
      const page = await openFor(way, { ...QUICK, player: 'b', moves: ['e2e4', 'c7c5', 'g1f3'] });
      await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site.url });
      await page.evaluate((shares) => {
        window.shared = null;
        if (shares) {
          navigator.share = async (data) => {
            window.shared = data;
          };
        } else {
          delete Navigator.prototype.share;
        }
      }, shares);
      const fen = await page.locator('#fen-now').inputValue();
      const pgn = await page.locator('#pgn-text').inputValue();
      await press(way, page.getByRole('button', { name: 'Menu', exact: true }));
      await press(way, page.getByText('Game as PGN'));
      await press(way, page.getByRole('button', { name: 'Share' }));
      let url;
      if (shares) {
        await status(page, 'Shared.').waitFor();
        const data = await page.evaluate(() => window.shared);
        assert.equal(data.text, pgn);
        url = data.url;
      } else {
        await status(page, 'The PGN and a link to the position are copied.').waitFor();
        const copied = await page.evaluate(() => navigator.clipboard.readText());
        assert.ok(copied.startsWith(pgn), copied);
        url = copied.trim().split('\n').at(-1);
      }
      assert.ok(url.startsWith(`${site.url}#fen=`), url);

      // The link, in a browser of its own: the position, the side to move to play, the address clean.
      const other = await openPage(browser, url, way.viewport, null, { hasTouch: way.input === 'touch' });
      assert.equal(await other.locator('#fen-now').inputValue(), fen);
      assert.equal(await other.getByLabel('You play').inputValue(), 'b');
      assert.equal(await other.evaluate(() => location.hash), '');
      await playOn(other, way, 'd7', 'd6');
      await waitForMoves(other, 2);
      await closePage(other);
      await closePage(page);
    });
  }
});

describe('the installed app', () => {
  test('the manifest is valid: name, standalone display, theme colour, the icons it names', async () => {
    const page = await openPage(browser, site.url, PHONE, QUICK);
    const href = await page.locator('link[rel="manifest"]').getAttribute('href');
    const response = await page.request.get(new URL(href, site.url).href);
    assert.equal(response.headers()['content-type'], 'application/manifest+json');
    const manifest = await response.json();
    assert.equal(manifest.display, 'standalone');
    assert.ok(manifest.name && manifest.short_name && manifest.short_name.length <= 12);
    assert.equal(manifest.theme_color, await page.locator('meta[name="theme-color"]').first().getAttribute('content'));
    assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
    assert.equal(new URL(manifest.start_url, site.url + href).href, site.url);
    assert.ok(new URL(manifest.start_url, site.url).href.startsWith(new URL(manifest.scope, site.url).href));
    const sizes = [];
    for (const icon of manifest.icons) {
      const file = await page.request.get(new URL(icon.src, site.url).href);
      assert.equal(file.status(), 200, icon.src);
      assert.equal(file.headers()['content-type'], icon.type, icon.src);
      if (icon.type === 'image/png') {
        const data = await file.body();
        const [width, height] = [data.readUInt32BE(16), data.readUInt32BE(20)];
        assert.equal(`${width}x${height}`, icon.sizes, icon.src);
        sizes.push(width);
      }
    }
    assert.ok(sizes.includes(192) && sizes.includes(512), 'the 192 and 512 pixel icons an install asks for');
    assert.ok(manifest.icons.some((icon) => icon.purpose.split(' ').includes('maskable')));
    await closePage(page);
  });

  test('the start URL of the installed app opens offline', async () => {
    const ownSite = await serveSite();
    const page = await openPage(browser, ownSite.url, PHONE, QUICK);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
    const start = new URL(manifest.start_url, ownSite.url).href;
    // Every file the service worker keeps is in the cache before the server goes.
    await page.waitForFunction(async () => (await (await caches.open('pocketknight')).keys()).length >= 25);
    await ownSite.close();
    const app = await page.context().newPage();
    await app.goto(start);
    await app.waitForSelector('body[data-ready="true"]');
    await typeMove(app, 'e4');
    await waitForMoves(app, 2);
    await app.close();
    await closePage(page);
  });

  test('the installed app opens at once on a network that never answers, and offers a new version when one is kept', async (t) => {
    // A copy of the site, to be changed while the app is installed.
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pk-site-'));
    fs.cpSync(siteDir, dir, { recursive: true });
    const ownSite = await serveSite(dir);
    try {
      const page = await openPage(browser, ownSite.url, PHONE, QUICK, { hasTouch: true });
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      await page.waitForFunction(async () => (await (await caches.open('pocketknight')).keys()).length >= 25);

      // One bar of signal: the server takes the connection and never answers.
      ownSite.hang(true);
      const app = await page.context().newPage();
      app.errors = [];
      app.on('pageerror', (error) => app.errors.push(error.message));
      const started = Date.now();
      await app.goto(ownSite.url, { waitUntil: 'commit' });
      await app.waitForSelector('body[data-ready="true"]');
      await app.tap('[data-square="e2"]');
      await app.tap('[data-square="e4"]');
      await waitForMoves(app, 2);
      const ms = Date.now() - started;
      t.diagnostic(`playable after ${ms} ms with a server that never answers`);
      assert.ok(ms < 2000, `playable after ${ms} ms`);
      assert.ok(await app.locator('#update').isHidden());
      assert.deepEqual(app.errors, []);
      await app.close();

      // A new version on the server: the page opens as it was kept, fetches the new one in the
      // background and offers it; the reload brings it.
      ownSite.hang(false);
      const html = path.join(dir, 'index.html');
      fs.writeFileSync(html, fs.readFileSync(html, 'utf8').replace('<title>', '<meta name="pk-version" content="2">\n<title>'));
      await page.reload();
      await page.waitForSelector('body[data-ready="true"]');
      const notice = page.getByRole('status').filter({ hasText: 'A new version of pocketknight is ready.' });
      await notice.waitFor();
      assert.equal(await page.locator('meta[name="pk-version"]').count(), 0);
      await notice.getByRole('button', { name: 'Reload' }).tap();
      await page.locator('meta[name="pk-version"]').waitFor({ state: 'attached' });
      await page.waitForSelector('body[data-ready="true"]');
      assert.ok(await page.locator('#update').isHidden());
      await closePage(page);
    } finally {
      await ownSite.close();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});
