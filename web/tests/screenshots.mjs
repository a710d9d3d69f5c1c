// Takes the pictures of the page in docs/web.md (a report, not a test): phone portrait, phone
// landscape and desktop, each in light and dark, a game in progress on a clock.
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
  }
} finally {
  await browser.close();
  await site.close();
}
