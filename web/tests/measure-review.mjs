// Measures the game review (a report, not a test): the weight its files add to the page, and the
// time to review a 40-move game in chromium. Chromium slows no worker: CDP refuses
// Emulation.setCPUThrottlingRate on a worker's target (this script asks, and prints the answer),
// and the page's own rate leaves its workers alone. So the review is timed as the page runs it,
// in its worker, at full speed; and the same searches (analyser.js on the same module) are timed
// on the page's own thread, at full speed and with the processor four times slower, which is
// what the worker would take on such a processor.
//   node measure-review.mjs [--runs N] [--budgets N,N…]
// (after make web; N runs each, 3 by default; the searches on the page's thread at each node
// budget given, the page's own by default)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { FORTY_MOVES, launchBrowser, openPage, serveSite, siteDir } from './harness.mjs';

const runsArg = process.argv.indexOf('--runs');
const RUNS = runsArg > 0 ? Number(process.argv[runsArg + 1]) : 3;
const budgetsArg = process.argv.indexOf('--budgets');
const REVIEW_FILES = ['analyser.js', 'analysis.js', 'classify.js', 'graph.js', 'review-words.js'];
const CSS_BLOCK = '/* The review:';
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
const gzip = (data) => zlib.gzipSync(data, { level: 9 }).length;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;

// Step 1. The weight: the review's modules and its block of the style sheet, as served and
// gzip-compressed (level 9) one by one, as the whole page's figures in measure.mjs are.
let raw = 0, packed = 0;
for (const file of REVIEW_FILES) {
  const data = fs.readFileSync(path.join(siteDir, file));
  raw += data.length;
  packed += gzip(data);
}
const css = fs.readFileSync(path.join(siteDir, 'style.css'), 'utf8');
const block = css.slice(css.indexOf(CSS_BLOCK));
const cssAdded = gzip(css) - gzip(css.slice(0, css.indexOf(CSS_BLOCK)));
console.log(`review modules ${kib(raw)}, ${kib(packed)} gzip-compressed; its style block ${kib(block.length)}, ` +
  `${kib(cssAdded)} more compressed style sheet; in all ${kib(packed + cssAdded)} compressed`);

const site = await serveSite();
const browser = await launchBrowser();
try {
  // Step 2. What a first visit fetches until the page is ready, and the review's modules after it.
  {
    const page = await openPage(browser, site.url, { width: 360, height: 740 });
    await page.locator('#review-start').waitFor({ state: 'attached' });
    const [before, later] = await page.evaluate(() => {
      const ready = performance.getEntriesByName('pocketknight-ready')[0].startTime;
      const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
      const bytes = (list) => list.reduce((sum, e) => sum + e.encodedBodySize, 0);
      return [bytes(entries.filter((e) => e.startTime < ready)), entries.filter((e) => e.startTime >= ready).map((e) => e.name.split('/').pop())];
    });
    console.log(`a first visit fetches ${kib(before)} until it is ready; after: ${later.join(', ')}`);
    await page.context().close();
  }

  // Step 3. The review as the page runs it, in its worker: from the tap on the button to the results.
  const inWorker = [];
  let nodes = 0;
  for (let run = 0; run < RUNS; run++) {
    const page = await openPage(browser, site.url, { width: 360, height: 740 }, { player: 'w', strength: 'd1', book: false, moves: FORTY_MOVES });
    nodes = await page.evaluate(async () => (await import('./analysis.js')).REVIEW_NODES);
    inWorker.push(await page.evaluate(() => new Promise((resolve) => {
      const results = document.getElementById('review-results');
      const started = performance.now();
      new MutationObserver(() => {
        if (!results.hidden) resolve(performance.now() - started);
      }).observe(results, { attributes: true });
      document.getElementById('review-start').click();
    })));
    await page.context().close();
  }
  console.log(`${FORTY_MOVES.length / 2} moves, ${FORTY_MOVES.length + 1} positions at ${nodes} nodes each: ` +
    `in the page's worker ${seconds(median(inWorker))} (median of ${RUNS}: ${inWorker.map(seconds).join(', ')})`);

  // Step 4. What chromium answers to throttling the worker.
  {
    const context = await browser.newContext();
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    const answers = [];
    cdp.on('Target.attachedToTarget', ({ sessionId, targetInfo }) => {
      const message = { id: 1, method: 'Emulation.setCPUThrottlingRate', params: { rate: 4 } };
      if (targetInfo.type === 'worker') cdp.send('Target.sendMessageToTarget', { sessionId, message: JSON.stringify(message) });
      cdp.send('Target.sendMessageToTarget', { sessionId, message: JSON.stringify({ id: 2, method: 'Runtime.runIfWaitingForDebugger' }) });
    });
    cdp.on('Target.receivedMessageFromTarget', ({ message }) => {
      const answer = JSON.parse(message);
      if (answer.id === 1) answers.push(answer.error ? `refused: ${answer.error.message}` : 'accepted');
    });
    await cdp.send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: true, flatten: false });
    await page.goto(site.url);
    await page.waitForSelector('body[data-ready="true"]');
    for (let wait = 0; wait < 100 && answers.length === 0; wait++) await new Promise((resolve) => setTimeout(resolve, 50));
    console.log(`Emulation.setCPUThrottlingRate on the engine's worker: ${answers[0] ?? 'no answer'}`);
    await context.close();
  }

  // Step 5. The same searches on the page's own thread, at 1× and 4×.
  const budgets = budgetsArg > 0 ? process.argv[budgetsArg + 1].split(',').map(Number) : [nodes];
  for (const [budget, rate] of budgets.flatMap((b) => [[b, 1], [b, 4]])) {
    const times = [];
    let depths = {};
    for (let run = 0; run < RUNS; run++) {
      const context = await browser.newContext();
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await page.goto(site.url);
      await page.waitForSelector('body[data-ready="true"]');
      await cdp.send('Emulation.setCPUThrottlingRate', { rate });
      const result = await page.evaluate(async ([moves, nodes]) => {
        const { Engine, compileEngine } = await import('./engine.js');
        const { analyseGame } = await import('./analyser.js');
        const engine = await Engine.create(await compileEngine());
        const count = {};
        const started = performance.now();
        analyseGame(engine, { fen: null, moves, from: 0, nodes }, (entry) => {
          count[entry.depth] = (count[entry.depth] || 0) + 1;
        });
        return { ms: performance.now() - started, count };
      }, [FORTY_MOVES, budget]);
      times.push(result.ms);
      depths = result.count;
      await context.close();
    }
    console.log(`${budget} nodes on the page's thread at ${rate}×: ${seconds(median(times))} (median of ${RUNS}: ${times.map(seconds).join(', ')}); ` +
      `positions by depth reached: ${Object.entries(depths).map(([d, n]) => `${d}: ${n}`).join(', ')}`);
  }
} finally {
  await browser.close();
  await site.close();
}
