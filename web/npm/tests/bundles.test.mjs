// The package as bundlers ship it: the consumer page of bundlers/, bundled by esbuild, vite and
// webpack at the versions its package-lock.json pins (bundlers/build.sh, in PK_BUNDLES), served
// with nothing copied by hand and run in Debian's chromium. vite and webpack ship the default
// entry with its worker and module; esbuild ships pocketknight/inline, and with the default
// entry, whose files it leaves behind, the start fails naming the worker it cannot load.
// PK_PLAYWRIGHT names the directory of playwright-core.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { findChromium, serve } from './serving.mjs';

const bundles = process.env.PK_BUNDLES;
const LIMIT = { timeout: 120000 };
const MOVE = /^[a-h][1-8][a-h][1-8][nbrq]?$/;

describe('bundled', () => {
  let server;
  let browser;
  let origin;
  before(async () => {
    const { chromium } = await import(pathToFileURL(path.join(process.env.PK_PLAYWRIGHT, 'index.mjs')).href);
    server = await serve(bundles);
    origin = `http://127.0.0.1:${server.address().port}`;
    browser = await chromium.launch({ executablePath: findChromium(),
      args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-sync'] });
  });
  after(async () => {
    if (browser) await browser.close();
    if (server) {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    }
  });

  // Opens a bundle's page (cross-origin isolated, where the engine's worker stops a search by the
  // shared flag, or not) and resolves with what its script left in window.result.
  async function result(name, isolated) {
    const page = await browser.newPage();
    try {
      await page.goto(`${origin}${isolated ? '/isolated' : ''}/dist/${name}/index.html`);
      await page.waitForFunction(() => window.result !== undefined);
      return await page.evaluate(() => window.result);
    } finally {
      await page.close();
    }
  }

  for (const name of ['vite', 'webpack', 'esbuild-inline']) {
    test(`${name}: the page starts the engine and gets a searched move, isolated or not`, LIMIT, async () => {
      for (const isolated of [false, true]) {
        const got = await result(name, isolated);
        assert.equal(got.error, undefined, `isolated: ${isolated}`);
        assert.match(got.bestmove, MOVE);
        assert.equal(got.depth, 4);
        assert.equal(got.pv[0], got.bestmove);
      }
    });
  }

  test('esbuild with the default entry: the start fails, naming the worker it cannot load', LIMIT, async () => {
    const got = await result('esbuild', false);
    assert.equal(got.error, `pocketknight: cannot start the worker ${origin}/dist/esbuild/worker.mjs`);
  });
});
