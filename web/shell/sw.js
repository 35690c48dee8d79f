// Offline copy: the page, the game and the packs it used are kept in a cache named after the build,
// so the game starts and plays without a network after the first visit. A new build brings a new
// worker (this file changes with the build), which drops the old cache.
'use strict';
var BUILD = '@BUILD@';
var CACHE = 'zorvane-' + BUILD;
var CORE = ['./', 'index.html', 'page.js', 'zorvane.js', 'zorvane.wasm', 'packs.json', 'manifest.webmanifest',
  'icon-256.png', 'icon-512.png', '@SHARED_JS@', '@SHARED_DATA@'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(CORE); }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('zorvane-') === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

// Cache first; what the network brings (the bucket's pack on the first visit) is kept too.
self.addEventListener('fetch', function (event) {
  var request = event.request;
  // The score server's answers (asked with no-store) are never the cache's, even on this origin.
  if (request.method !== 'GET' || request.cache === 'no-store' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(request, { ignoreSearch: true }).then(function (hit) {
      if (hit) return hit;
      return fetch(request).then(function (response) {
        if (response.ok && response.type === 'basic') cache.put(request, response.clone());
        return response;
      });
    });
  }));
});
