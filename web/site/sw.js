// The installed site's service worker: it keeps every file of one version of the site in a cache
// of that version's own, answers the site's requests from it (so the site opens with no network
// after the first visit), and on activation drops the caches of the versions before it. Files of
// two versions are never mixed: a worker serves only its own cache, and a new version's worker
// takes over only once all of its files are in.
"use strict";

const VERSION = "@VERSION@";
const FILES = @FILES@;

// Caches belong to the origin, not to the folder: a second copy of the site under another path of
// the same host keeps caches of its own.
const SCOPE = new URL(self.registration.scope).pathname;
const PREFIX = "corvale " + SCOPE + " ";
const CACHE = PREFIX + VERSION;

self.addEventListener("install", (event) => {
  // "reload": past the browser's HTTP cache, which may still hold the previous version's files.
  event.waitUntil(
    caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: "reload" })))),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith(PREFIX) && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()),
  );
});

// The page asks a waiting new version to take over only while nothing has been done on it yet
// (site.js), so a lottery in progress is never reloaded under the teacher.
self.addEventListener("message", (event) => {
  if (event.data === "corvale: take over") self.skipWaiting();
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin || !url.pathname.startsWith(SCOPE)) return;
  let name = decodeURIComponent(url.pathname.slice(SCOPE.length));
  if (name === "") name = "index.html";  // the site's address itself
  if (!FILES.includes(name)) return;
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(name))
      .then((kept) => kept || fetch(request)),
  );
});
