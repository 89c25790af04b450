// The page's service worker: after one visit the game loads and plays without a network. Every
// published file is kept in a cache named for this build (the version and a hash of the files,
// filled in by ./build-web); a new build installs beside the old one, takes over, and drops the
// old cache.
'use strict';

// ./build-web fills in the placeholders, which the formatter must leave whole.
// clang-format off
const kCache = 'plumvane-@CACHE@';
const kFiles = [@FILES@];
// Without these the game still plays, silent, and the next visit fetches them again.
const kOptional = [@OPTIONAL@];
// clang-format on

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache)
                      .then((cache) => Promise.all(kFiles.map((file) => {
                        // Checked with the server: this build's bytes, not an older build's, and
                        // not fetched again where the page has just fetched them.
                        const added = cache.add(new Request(file, {cache: 'no-cache'}));
                        return kOptional.includes(file) ? added.catch(() => {}) : added;
                      })))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
      caches.keys()
          .then(
              (names) => Promise.all(
                  names.filter((name) => name.startsWith('plumvane-') && name !== kCache)
                      .map((name) => caches.delete(name))))
          .then(() => self.clients.claim()));
});

// The file a request names, relative to the page's folder, or null for anything else.
function Published(request) {
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (request.method !== 'GET' || url.origin !== scope.origin ||
      !url.pathname.startsWith(scope.pathname)) {
    return null;
  }
  const file = url.pathname.slice(scope.pathname.length) || 'index.html';
  return kFiles.includes(file) ? file : null;
}

self.addEventListener('fetch', (event) => {
  const file = Published(event.request);
  if (file === null) return;
  event.respondWith(caches.open(kCache).then(async (cache) => {
    const kept = await cache.match(file);
    if (kept) return kept;
    // Not kept yet (an optional file that failed before): from the network, and kept if it came.
    const response = await fetch(event.request);
    if (response.ok) await cache.put(file, response.clone());
    return response;
  }));
});
