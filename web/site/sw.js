// Keeps the page's files so that it also loads without a network: every request goes to the
// network first and refreshes the kept copy; when the network fails, the kept copy answers.
const CACHE = 'pocketknight';
const FILES = ['./', 'index.html', 'style.css', 'app.js', 'analyser.js', 'analysis.js', 'board.js', 'classify.js', 'clock.js',
  'controls.js', 'dialogs.js', 'engine.js', 'game.js', 'graph.js', 'moves.js', 'pgn.js', 'review.js', 'review-words.js',
  'settings.js', 'sound.js', 'storage.js', 'thinker.js', 'view.js', 'worker.js', 'pocketknight.wasm', 'book.txt',
  'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    try {
      const response = await fetch(request);
      if (response.ok) {
        const copy = response.clone();
        event.waitUntil(caches.open(CACHE).then((cache) => cache.put(request, copy)));
      }
      return response;
    } catch (error) {
      const kept = await caches.match(request, { ignoreSearch: true });
      if (kept) return kept;
      throw error;
    }
  })());
});
