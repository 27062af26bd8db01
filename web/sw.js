// The page offline: each of its files as last fetched, used when the
// network is not there. The network comes first, so a new build shows at
// the next load.
"use strict";
const CACHE = "ovsedit-page";
const FILES = ["./", "index.html", "page.js", "page.css", "ovsedit.js", "ovsedit.wasm", "ovs437.woff2"];
self.addEventListener("install", (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});
self.addEventListener("activate", (e) => e.waitUntil(self.clients.claim()));
self.addEventListener("fetch", (e) => {
  if (e.request.method !== "GET" || new URL(e.request.url).origin !== location.origin) return;
  e.respondWith(fetch(e.request).then((r) => {
    if (r.ok) { const copy = r.clone(); caches.open(CACHE).then((c) => c.put(e.request, copy)); }
    return r;
  }).catch(() => caches.match(e.request, { ignoreSearch: true })));
});
