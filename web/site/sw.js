// Keeps the page's files so that it opens at once on any network, or none: every request is
// answered from the kept copy, and the network only refreshes the copies, in the background (a
// network that takes connections and never answers would otherwise leave the page blank). When
// a refresh brings a new version of the page, all its files are kept together and the open pages
// are told, so that they can offer a reload.
const CACHE = 'pocketknight';
const FILES = ['./', 'index.html', 'style.css', 'app.js', 'analyser.js', 'analysis.js', 'board.js', 'classify.js', 'clock.js',
  'controls.js', 'dialogs.js', 'engine.js', 'game.js', 'graph.js', 'moves.js', 'pgn.js', 'pgnread.js', 'review.js',
  'review-words.js', 'settings.js', 'sound.js', 'storage.js', 'thinker.js', 'view.js', 'worker.js', 'pocketknight.wasm',
  'book.txt', 'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png'];
// A refresh that has not finished by then is given up; the next start of the page tries again.
const REFRESH_TIMEOUT_MS = 60000;

let updated = false; // a refresh has kept a version newer than the pages started so far

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const kept = await caches.match(request, { ignoreSearch: true });
    if (kept) return kept;
    const response = await fetch(request);
    if (response.ok) {
      const copy = response.clone();
      event.waitUntil(caches.open(CACHE).then((cache) => cache.put(request, copy)));
    }
    return response;
  })());
  // Each start of the page is of the newest version kept, and looks for a newer one.
  if (request.mode === 'navigate') {
    updated = false;
    event.waitUntil(refresh());
  }
});

// A page that starts asks whether a new version is kept; it may have come before the page could hear.
self.addEventListener('message', (event) => {
  if (event.data?.type === 'updated?' && updated) event.source.postMessage({ type: 'updated' });
});

// Fetches every file again; when any differs from its kept copy, keeps them all and tells the
// pages. Each start of the page has its own: one held by a network that never answered does not
// stop the next.
async function refresh() {
  try {
    const signal = AbortSignal.timeout(REFRESH_TIMEOUT_MS);
    const cache = await caches.open(CACHE);
    const fresh = await Promise.all(FILES.map(async (file) => {
      const response = await fetch(new Request(file, { cache: 'no-cache', signal }));
      if (!response.ok) throw new Error(`${file}: ${response.status}`);
      return [file, response];
    }));
    let changed = false;
    for (const [file, response] of fresh) {
      const kept = await cache.match(file);
      if (!kept || !sameBytes(await kept.arrayBuffer(), await response.clone().arrayBuffer())) changed = true;
    }
    if (!changed) return;
    await Promise.all(fresh.map(([file, response]) => cache.put(file, response)));
    updated = true;
    for (const client of await self.clients.matchAll({ type: 'window' })) client.postMessage({ type: 'updated' });
  } catch {
    // No network, or no answer in time: the kept copies stay.
  }
}

// Returns whether two buffers hold the same bytes.
function sameBytes(a, b) {
  if (a.byteLength !== b.byteLength) return false;
  const x = new Uint8Array(a), y = new Uint8Array(b);
  for (let i = 0; i < x.length; i++) if (x[i] !== y[i]) return false;
  return true;
}
