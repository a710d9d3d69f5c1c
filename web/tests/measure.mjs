// Measures the page (a report, not a test): the module's and the site's sizes, the time from
// loading to the first reply, the load on an emulated slow phone, the time from a tap to the
// paint that shows it, and nodes per second in the browser against the native build.
//   node measure.mjs [--depth N]      (after make web and make build)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { browserSearch, launchBrowser, nativeSearch, openPage, serveSite, siteDir } from './harness.mjs';

const depthArg = process.argv.indexOf('--depth');
const depth = depthArg > 0 ? Number(process.argv[depthArg + 1]) : 7;
const RUNS = 3;
const NPS_PAIRS = 9;
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

// Step 1. Sizes, as served and gzip-compressed.
const files = fs.readdirSync(siteDir).filter((f) => fs.statSync(path.join(siteDir, f)).isFile());
let total = 0, totalGzip = 0, book = 0;
console.log('file                    bytes      gzip');
for (const file of files.sort()) {
  const data = fs.readFileSync(path.join(siteDir, file));
  const gzip = zlib.gzipSync(data, { level: 9 }).length;
  total += data.length;
  totalGzip += gzip;
  if (file === 'book.txt') book = data.length;
  console.log(`${file.padEnd(20)} ${String(data.length).padStart(8)}  ${String(gzip).padStart(8)}`);
}
console.log(`module ${kib(fs.statSync(path.join(siteDir, 'pocketknight.wasm')).size)}; whole page ${kib(total)} ` +
  `(${kib(total - book)} without the book; ${kib(totalGzip)} gzip-compressed)`);

const site = await serveSite();
const browser = await launchBrowser();
try {
  // Step 2. From loading the page to the engine being ready, and to its first reply to 1. e4.
  for (const [label, saved] of [['depth 4, no book', { strength: 'd4', book: false }], ['with the book', { strength: 'd4', book: true }]]) {
    const times = [];
    for (let run = 0; run < RUNS; run++) {
      const page = await openPage(browser, site.url, { width: 1280, height: 800 }, { player: 'w', moves: [], ...saved });
      const ready = await page.evaluate(() => performance.now());
      const replyMs = await page.evaluate(() => new Promise((resolve) => {
        const list = document.getElementById('moves');
        const started = performance.now();
        new MutationObserver(() => {
          if (list.children.length === 2) resolve(performance.now() - started);
        }).observe(list, { childList: true });
        const field = document.getElementById('move');
        field.value = 'e4';
        document.getElementById('move-form').requestSubmit();
      }));
      times.push({ ready, replyMs });
      await page.context().close();
    }
    const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
    console.log(`load to ready ${median(times.map((t) => t.ready)).toFixed(0)} ms; ` +
      `1. e4 to the reply (${label}) ${median(times.map((t) => t.replyMs)).toFixed(0)} ms (median of ${RUNS})`);
  }

  // Step 3. A first visit on an emulated slow phone: the processor four times slower, 1.6 Mbit/s
  // down, 750 kbit/s up, 150 ms of latency, nothing cached; then a tap on a piece to the paint
  // that shows it picked.
  const slow = [], taps = [];
  for (let run = 0; run < RUNS; run++) {
    const context = await browser.newContext({ viewport: { width: 360, height: 740 }, hasTouch: true, isMobile: true });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions',
      { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await page.goto(site.url);
    await page.waitForSelector('body[data-ready="true"]');
    slow.push(await page.evaluate(() => performance.getEntriesByName('pocketknight-ready')[0].startTime));
    await page.evaluate(() => {
      window.tapToPaint = new Promise((resolve) => {
        document.getElementById('board').addEventListener('pointerdown', (event) => {
          // The frame after the one the handler's drawing goes into has been painted.
          requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - event.timeStamp), 0));
        }, { once: true });
      });
    });
    await page.tap('[data-square="e2"]');
    taps.push(await page.evaluate(() => window.tapToPaint));
    await context.close();
  }
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  console.log(`slow phone: load to ready ${median(slow).toFixed(0)} ms (runs ${slow.map((t) => t.toFixed(0)).join(', ')}); ` +
    `tap to paint ${median(taps).toFixed(0)} ms with the processor four times slower (median of ${RUNS})`);

  // Step 4. Nodes per second, the same search in the browser and natively, in pairs run one after
  // the other (a shared machine's speed drifts between runs, both programs' alike): the median of
  // the pairs' ratios. The first pair only warms up: pinned to one core, it shares that core with
  // the browser's own start-up work.
  const moves = ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1b5', 'a7a6'];
  const page = await openPage(browser, site.url, { width: 1280, height: 800 });
  const pairs = [];
  let nodes = 0;
  for (let run = 0; run <= NPS_PAIRS; run++) {
    const web = await browserSearch(page, moves, depth);
    const started = process.hrtime.bigint();
    const native = nativeSearch(moves, depth);
    const nativeMs = Number(process.hrtime.bigint() - started) / 1e6;
    nodes = web.nodes;
    if (native.iterations.at(-1).nodes !== nodes) throw new Error('the two searches differ');
    if (run > 0) pairs.push({ browser: nodes / (web.ms / 1000), native: nodes / (nativeMs / 1000) });
  }
  await page.context().close();
  const ratios = pairs.map((p) => p.browser / p.native).sort((a, b) => a - b);
  const kns = (values) => (median(values) / 1000).toFixed(0);
  const percent = (ratio) => (100 * ratio).toFixed(0);
  console.log(`depth ${depth} after 1. e4 e5 2. Nf3 Nc6 3. Bb5 a6, ${nodes} nodes: browser ${kns(pairs.map((p) => p.browser))} kN/s, ` +
    `native ${kns(pairs.map((p) => p.native))} kN/s; browser/native ${percent(median(ratios))} % ` +
    `(${percent(ratios[0])} to ${percent(ratios.at(-1))} %; medians of ${NPS_PAIRS} pairs, native timed as a whole process)`);
} finally {
  await browser.close();
  await site.close();
}
