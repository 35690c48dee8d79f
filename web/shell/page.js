// The page around the game: checks what the browser can do, picks the asset pack for the screen,
// shows the download's progress, keeps the progress folder in IndexedDB, and looks after touch,
// visibility, sharing, fullscreen and quitting. The game itself is zorvane.js / zorvane.wasm.
'use strict';
(function () {
  var DATA_DIR = '/zorvane-data';
  var SYNC_DELAY_MS = 300;       // a write reaches IndexedDB within this (well under a second)
  var SYNC_EVERY_MS = 5000;      // also catches writes the store does not announce (scores)
  var screenEl = document.getElementById('screen');
  var fillEl = document.getElementById('fill');
  var statusEl = document.getElementById('status');
  var messageEl = document.getElementById('message');
  var loadingEl = document.getElementById('loading');
  var noticeEl = document.getElementById('notice');
  var fullscreenEl = document.getElementById('fullscreen');
  var canvas = document.getElementById('canvas');
  var page = { started: false, quit: false, storageOk: false, packBytes: 0, loadStart: performance.now() };
  window.zorvanePageState = page;  // read by the browser test and the benchmark

  function showMessage(html, withReload) {
    loadingEl.style.display = 'none';
    screenEl.style.display = 'flex';
    messageEl.style.display = 'block';
    messageEl.innerHTML = html + (withReload ? '<br><button type="button" id="again">Play again</button>' : '');
    var again = document.getElementById('again');
    if (again) again.onclick = function () { location.reload(); };
  }
  function notice(text) {
    noticeEl.textContent = text;
    noticeEl.style.display = 'block';
    setTimeout(function () { noticeEl.style.display = 'none'; }, 8000);
  }

  // --- what the browser must have ----------------------------------------------------------
  function hasWebGL() {
    try {
      var probe = document.createElement('canvas');
      return !!(window.WebGLRenderingContext && (probe.getContext('webgl') || probe.getContext('experimental-webgl')));
    } catch (e) {
      return false;
    }
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    showMessage('This browser cannot run WebAssembly, which Zorvane needs.<br>Please open the game in a current ' +
      'version of Chrome, Firefox, Safari or Edge.');
    return;
  }
  if (!hasWebGL()) {
    showMessage('This browser has WebGL turned off or missing, and Zorvane draws with it.<br>Turn on hardware ' +
      'acceleration (or WebGL) in the browser\'s settings, or try another browser.');
    return;
  }
  var hasIndexedDB = false;
  try { hasIndexedDB = !!window.indexedDB; } catch (e) { hasIndexedDB = false; }

  // --- the pack for this screen (the game picks the same bucket from the same frame size) -----
  function bucketFor(frameWidth, frameHeight) {
    var h = frameWidth > 0 ? frameWidth * 3 / 4 : frameHeight;
    if (h > 1080) return 'High';
    if (h > 640) return 'Medium';
    return 'Small';
  }
  var dpr = window.devicePixelRatio || 1;
  var bucket = bucketFor(Math.round(window.innerWidth * dpr), Math.round(window.innerHeight * dpr));
  page.bucket = bucket;

  // Options from the address: --demo-ads anywhere; the test options only on this computer.
  function pageArguments() {
    var out = [];
    // The deployment's score server (make web SCORES_URL=...); never one from the address, which
    // anyone could send a player with another server in.
    var scores = document.querySelector('meta[name="zorvane-scores-url"]');
    if (scores && /^https?:\/\//.test(scores.content)) out.push('--scores-url', scores.content);
    var params = new URLSearchParams(location.search);
    var local = location.hostname === '127.0.0.1' || location.hostname === 'localhost' || location.hostname === '[::1]';
    params.getAll('arg').forEach(function (a) {
      if (local || a === '--demo-ads') out.push(a);
    });
    if (params.has('demo-ads') && out.indexOf('--demo-ads') < 0) out.push('--demo-ads');
    // Options apply to this start only: a reload starts the game as a player would.
    if (params.has('arg') && window.history && history.replaceState) {
      params.delete('arg');
      var rest = params.toString();
      history.replaceState(null, '', location.pathname + (rest ? '?' + rest : '') + location.hash);
    }
    return out;
  }

  // --- progress folder in IndexedDB ----------------------------------------------------------
  var syncing = false, syncAgain = false, syncTimer = 0;
  function syncOut() {
    if (!page.storageOk || typeof FS === 'undefined') return;
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      page.lastSync = Date.now();
      if (err) {
        console.error('Zorvane: progress could not be saved to the browser: ' + err);
        notice('Progress could not be saved in this browser (storage full or blocked).');
      }
      if (syncAgain) { syncAgain = false; syncOut(); }
    });
  }
  page.syncOut = syncOut;
  page.syncing = function () { return syncing || syncAgain || syncTimer !== 0; };
  function mountDataFolder() {
    FS.mkdir(DATA_DIR);
    if (!hasIndexedDB) {
      notice('This browser keeps no storage for pages: progress lasts only while the tab is open.');
      return;
    }
    FS.mount(IDBFS, {}, DATA_DIR);
    addRunDependency('zorvane-data');
    FS.syncfs(true, function (err) {
      if (err) {
        console.error('Zorvane: the saved progress could not be read: ' + err);
        notice('Saved progress could not be read from this browser\'s storage; progress lasts only while the tab is open.');
      } else {
        page.storageOk = true;
      }
      removeRunDependency('zorvane-data');
    });
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().then(function (granted) { page.persisted = granted; }, function () {});
    }
  }

  // --- download progress -----------------------------------------------------------------------
  function setProgress(fraction, text) {
    fillEl.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + '%';
    if (text) statusEl.textContent = text;
  }
  function downloadedBytes() {
    var loaded = 0;
    var d = Module.dataFileDownloads || {};
    for (var k in d) loaded += d[k].loaded;
    return loaded;
  }
  function mb(bytes) { return (bytes / 1048576).toFixed(1) + ' MB'; }

  var Module = window.Module = {
    canvas: canvas,
    arguments: pageArguments(),
    preRun: [mountDataFolder],
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    setStatus: function (text) {
      if (page.started || !text) return;
      if (text.indexOf('Downloading data') === 0 && page.packBytes > 0) {
        var got = downloadedBytes();
        setProgress(got / page.packBytes, 'Loading ' + mb(got) + ' of ' + mb(page.packBytes));
      }
    },
    monitorRunDependencies: function (left) {
      if (left === 0 && !page.started) setProgress(1, 'Starting the game\u2026');
    },
    onAbort: function (what) {
      showMessage('Zorvane stopped with an error: ' + String(what).replace(/[<>&]/g, '') +
        '<br>Reloading the page usually helps.', true);
    },
    zorvanePage: {
      storeChanged: function () {
        if (syncTimer) return;
        syncTimer = setTimeout(function () { syncTimer = 0; syncOut(); }, SYNC_DELAY_MS);
      },
      firstFrame: function () {
        page.started = true;
        // The themes' music, needed from the first game on, comes after the menu.
        if (page.later) loadScript(page.later.js).catch(function (e) { console.warn('Zorvane: no theme music: ' + e); });
        page.menuMs = performance.now() - page.loadStart;
        screenEl.style.display = 'none';
        fullscreenEl.style.display = document.fullscreenEnabled ? 'block' : 'none';
        canvas.focus();
      },
      framesDone: function (frame) { page.framesDone = frame; },
      quit: function () {
        page.quit = true;
        syncOut();
        try { window.close(); } catch (e) { /* only windows a script opened may close */ }
        showMessage('Thanks for playing Zorvane! Your progress is saved.', true);
      },
      sharePicture: function (bytes, title) {
        var name = 'zorvane-' + new Date().toISOString().slice(0, 19).replace(/[:T]/g, '-') + '.png';
        var blob = new Blob([bytes], { type: 'image/png' });
        var download = function () {
          var a = document.createElement('a');
          a.href = URL.createObjectURL(blob);
          a.download = name;
          document.body.appendChild(a);
          a.click();
          setTimeout(function () { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
        };
        page.lastShare = { name: name, bytes: bytes.length };
        try {
          var file = new File([blob], name, { type: 'image/png' });
          if (navigator.canShare && navigator.canShare({ files: [file] })) {
            navigator.share({ files: [file], title: title }).catch(download);
            return;
          }
        } catch (e) { /* no share sheet: download below */ }
        download();
      }
    }
  };

  // --- touch, visibility, back, fullscreen ------------------------------------------------------
  // Fingers belong to the game: no scroll, zoom, pull-to-refresh or long-press menu takes one.
  ['touchstart', 'touchmove', 'touchend', 'gesturestart'].forEach(function (type) {
    document.addEventListener(type, function (e) { if (e.target === canvas || type === 'gesturestart') e.preventDefault(); },
      { passive: false });
  });
  document.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  function call(name, arg) {
    if (page.started && !page.quit && Module['_' + name]) Module['_' + name](arg);
  }
  document.addEventListener('visibilitychange', function () {
    call('zorvane_web_visibility', document.visibilityState === 'visible' ? 1 : 0);
    if (document.visibilityState !== 'visible') syncOut();
  });
  window.addEventListener('pagehide', function () { call('zorvane_web_visibility', 0); syncOut(); });
  setInterval(syncOut, SYNC_EVERY_MS);
  // The phone's back gesture: the game's back key, and the page stays.
  if (window.history && history.pushState) {
    history.pushState({ zorvane: 1 }, '');
    window.addEventListener('popstate', function () {
      if (page.quit) return;
      call('zorvane_web_key_back');
      history.pushState({ zorvane: 1 }, '');
    });
  }
  fullscreenEl.onclick = function () {
    var el = document.documentElement;
    if (document.fullscreenElement) document.exitFullscreen();
    else if (el.requestFullscreen) el.requestFullscreen().catch(function () {});
    canvas.focus();
  };
  // Sound may start only after a gesture; SDL resumes its audio context on the first one.
  if ('serviceWorker' in navigator && location.protocol !== 'file:' && !/[?&]no-sw\b/.test(location.search)) {
    navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('Zorvane: no offline copy: ' + e); });
  }

  // --- load: packs (shared + this screen's bucket), then the game ------------------------------
  function loadScript(src) {
    return new Promise(function (resolve, reject) {
      var s = document.createElement('script');
      s.src = src;
      s.onload = resolve;
      s.onerror = function () { reject(new Error('could not load ' + src)); };
      document.body.appendChild(s);
    });
  }
  fetch('packs.json').then(function (r) {
    if (!r.ok) throw new Error('packs.json: ' + r.status);
    return r.json();
  }).then(function (packs) {
    var chosen = [packs.shared, packs[bucket]];
    page.later = packs.later;
    page.packBytes = chosen.reduce(function (n, p) { return n + p.bytes; }, 0);
    page.packs = chosen.map(function (p) { return p.data; });
    setProgress(0, 'Loading ' + mb(page.packBytes) + '\u2026');
    return chosen.reduce(function (p, pack) { return p.then(function () { return loadScript(pack.js); }); },
      Promise.resolve());
  }).then(function () {
    return loadScript('zorvane.js');
  }).catch(function (e) {
    showMessage('The game could not be downloaded (' + String(e.message || e).replace(/[<>&]/g, '') +
      ').<br>Check the connection and reload the page.', true);
  });
})();
