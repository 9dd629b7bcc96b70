// The page's files kept for play without a network. The build puts CACHE_NAME (named after
// the hash of every file listed) and FILES before this: a new build is a new worker with a
// cache of its own, which takes over once no page of the old build is open and then deletes
// the old cache, so that no page ever runs a mix of two builds.
/* global CACHE_NAME, FILES */
const CACHE_PREFIX = "zumbra-";

self.addEventListener("install", (event) => {
  // Past the HTTP cache, which may still hold the old build's files.
  const requests = FILES.map((file) => new Request(file, { cache: "reload" }));
  event.waitUntil(caches.open(CACHE_NAME).then((cache) => cache.addAll(requests)));
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(CACHE_PREFIX) && name !== CACHE_NAME) await caches.delete(name);
    }
    // The first visit's page is served from the cache from its next request on.
    await self.clients.claim();
  })());
});

// The build's own files come from the cache; anything else (a ?replay= address) from the
// network. The page's own address is the same page whatever its query (?seed=, ?replay=).
// A score board's answers (/api/) are today's, so the worker leaves them to the network.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin || url.pathname.startsWith("/api/")) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE_NAME);
    const cached = await cache.match(request, { ignoreSearch: request.mode === "navigate" });
    return cached ?? fetch(request);
  })());
});
