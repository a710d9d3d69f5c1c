// Takes the pictures of the page in docs/web.md (a report, not a test): phone portrait, phone
// landscape and desktop, each in light and dark, a game in progress on a clock; and the review of
// a game on a phone, light and dark, at a blunder.
//   node screenshots.mjs [directory]      (after make web; default: web/screenshots)
import fs from 'node:fs';
import path from 'node:path';
import { launchBrowser, openPage, serveSite, sourceDir } from './harness.mjs';

const out = path.resolve(process.argv[2] || path.join(sourceDir, 'web/screenshots'));
fs.mkdirSync(out, { recursive: true });
const SIZES = { 'phone-portrait': { width: 360, height: 740 }, 'phone-landscape': { width: 740, height: 360 }, desktop: { width: 1366, height: 768 } };
// An Italian game, White to move, on a 5+3 clock.
const GAME = {
  player: 'w', strength: 'd1', book: false, control: '5+3', clock: { w: 281000, b: 266000, inc: 3000, since: null },
  moves: ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1c4', 'g8f6', 'd2d3', 'f8c5', 'c2c3', 'd7d6', 'b1d2', 'a7a6', 'b2b4', 'c5a7', 'a2a4', 'c6e7'],
  evaluations: Object.assign([], { 16: { white: 38, depth: 7, move: null } }), // a search of the position shown
};

// A game between two of the engine's weaker levels (UCI_Elo 1000), reviewed at 16. Nxd4.
const REVIEWED = {
  player: 'w', strength: 'd1', book: false,
  moves: ('d2d3 e7e5 b1c3 g8e7 c1d2 d7d5 e2e3 b8a6 g1e2 f7f6 a2a4 c8e6 f2f3 c7c5 d3d4 e7c6 d2c1 a6b4 c3b5 a7a6 b5a3 ' +
    'b7b6 c2c3 c5d4 e3d4 e5d4 c3b4 f8b4 e1f2 e8g8 e2d4 d8c8 c1f4 c6e5 f2g1 b4c5 b2b3 f8e8 f1e2 c8c7 b3b4 c5d4 d1d4 ' +
    'c7b8 e2d3 e8c8 a1d1 a6a5 d1b1 a5b4 f4e5 b8e5 b1b4 c8c1 d3f1 e5d4 b4d4 a8a5 d4b4 e6f7 b4d4 c1c3 a3b1 c3c8 g2g3 ' +
    'c8c6 b1d2 f7e6 d4b4 e6f5').split(' '),
};

const site = await serveSite();
const browser = await launchBrowser();
try {
  for (const scheme of ['light', 'dark']) {
    for (const [name, viewport] of Object.entries(SIZES)) {
      const page = await openPage(browser, site.url, viewport, GAME, { colorScheme: scheme, hasTouch: name !== 'desktop' });
      await page.click('[data-square="c4"]'); // a piece picked, its targets shown
      const file = path.join(out, `${name}-${scheme}.png`);
      await page.screenshot({ path: file });
      console.log(`${file}: ${fs.statSync(file).size} bytes`);
      await page.context().close();
    }
    // The review: from the board to the end of the review's part of the page.
    const page = await openPage(browser, site.url, SIZES['phone-portrait'], REVIEWED, { colorScheme: scheme, hasTouch: true });
    await page.getByRole('toolbar', { name: 'Actions' }).getByRole('button', { name: 'Review' }).tap();
    await page.getByRole('button', { name: 'Analyse the game' }).tap();
    await page.locator('#review-results').waitFor();
    await page.getByRole('button', { name: '16. Nxd4' }).tap();
    const bottom = await page.locator('#analysis').evaluate((n) => n.getBoundingClientRect().bottom + window.scrollY);
    const file = path.join(out, `phone-review-${scheme}.png`);
    await page.screenshot({ path: file, fullPage: true, clip: { x: 0, y: 0, width: SIZES['phone-portrait'].width, height: Math.ceil(bottom) + 8 } });
    console.log(`${file}: ${fs.statSync(file).size} bytes`);
    await page.context().close();
  }
} finally {
  await browser.close();
  await site.close();
}
