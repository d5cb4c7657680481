// The page's side of the browser build, run before the game starts: the URL's switches become
// the command line, the data folder is the browser's storage (IndexedDB), a remote_config.json
// beside the page serves the remote values, and #game-status shows the game's progress.
(function () {
  var params = new URLSearchParams(window.location.search);
  var args = ['--data-dir', '/data', '--packaged-dir', '/Packaged'];
  // The URL switches that make sense in a page, as the command line spells them.
  var valued = { seed: '--seed', seconds: '--seconds', level: '--level', stage: '--stage', language: '--language' };
  Object.keys(valued).forEach(function (key) {
    if (params.has(key)) args.push(valued[key], params.get(key));
  });
  if (params.has('autoplay')) args.push('--autoplay');
  if (params.has('test-menu')) args.push('--test-menu');
  if (params.has('hints')) args.push('--hints');
  Module.arguments = args;

  var status = { state: 'loading', races_finished: 0, level: null, coins: null, saved: true };
  // Milliseconds from the page's navigation start to the first frame of the menu.
  var timings = { firstMenu: null };
  Module.ddTimings = timings;
  function show() {
    var element = document.getElementById('game-status');
    if (element) element.textContent = JSON.stringify(status);
  }

  // The data folder (/data, in memory) copied into IndexedDB. The game counts a write as saved once
  // a copy begun after it has completed, and a refused copy as a refused write. IDBFS's own copy
  // lists the folder before it reads the stored one, so a file the game renames meanwhile fails it,
  // and a transaction the storage aborts (when full) never calls back: this copy lists the folder
  // in the task that reads its files, and hears of the abort.
  var storage = null;  // the mount of /data
  function copyFolder(done) {
    IDBFS.getRemoteSet(storage, function (error, remote) {
      if (error || !remote) return done(error || new Error('the stored folder cannot be read'));
      var local = null;
      IDBFS.getLocalSet(storage, function (e, set) { error = e; local = set; });
      if (error) return done(error);
      var stored = remote.entries, now = local.entries;
      var create = Object.keys(now).filter(function (path) {
        return !stored[path] || stored[path].timestamp.getTime() !== now[path].timestamp.getTime();
      });
      var remove = Object.keys(stored).filter(function (path) { return !now[path]; });
      if (create.length === 0 && remove.length === 0) return done(null);
      var transaction = null;
      try {
        transaction = remote.db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
        create.forEach(function (path) {
          IDBFS.loadLocalEntry(path, function (e, entry) {
            if (e) throw e;
            store.put(entry, path);
          });
        });
        remove.forEach(function (path) { store.delete(path); });
      } catch (e) {
        try { if (transaction) transaction.abort(); } catch (ignored) {}
        return done(e);
      }
      transaction.oncomplete = function () { done(null); };
      transaction.onabort = function () { done(transaction.error || new Error('the copy was abandoned')); };
    });
  }

  // One copy at a time; a request meanwhile runs once that one has finished.
  var syncing = false;
  var again = null;
  var refused = false;  // the last copy failed: named in the console once, until one gets through
  function persist(progress) {
    if (syncing) {
      again = { progress: progress || (again && again.progress) };
      return;
    }
    syncing = true;
    Module._dd_storage_copy_started();
    copyFolder(function (error) {
      syncing = false;
      var why = error ? String(error.name || error) + (error.message ? ': ' + error.message : '') : '';
      if (error && !refused) console.error('dumbbell-dash: the browser\'s storage refused the data folder', error);
      refused = !!error;
      // The game counts the copy's writes as saved or refused; a refused copy goes again at its
      // next request (once a second), not at once.
      Module.ccall('dd_storage_copy_finished', null, ['string'], [why]);
      if (!error && progress) {
        status.level = progress.level;
        status.coins = progress.coins;
        show();
      }
      if (again) {
        var next = again;
        again = null;
        persist(next.progress);
      } else if (finishing) {
        Module.ddStopped = true;
      }
    });
  }
  // The game has stopped (--seconds): Module.ddStopped once its last state is stored.
  var finishing = false;
  Module.ddFinish = function () {
    finishing = true;
    if (!syncing && !again) Module.ddStopped = true;
  };
  // After each write the desktop makes durable (settings, the database's copies).
  Module.ddPersist = function () { persist(null); };
  // Once a second and at each change of state, from the game: its state, and the saved player to show once it is stored.
  Module.ddPublish = function (stateJson, hasProgress, level, coins) {
    var state = JSON.parse(stateJson);
    status.state = state.state;
    status.races_finished = state.races_finished;
    status.saved = state.saved;
    if (status.state === 'menu' && timings.firstMenu === null) timings.firstMenu = performance.now();
    show();
    persist(hasProgress ? { level: level, coins: coins } : null);
  };
  // A tab closed or sent to the background keeps what was played up to now: the game hears of it
  // as an app sent to the background does, then the data folder is stored.
  function hidden(isHidden) {
    if (Module.calledRun && Module._dd_page_hidden) Module._dd_page_hidden(isHidden ? 1 : 0);
    if (isHidden) persist(null);
  }
  document.addEventListener('visibilitychange', function () { hidden(document.visibilityState === 'hidden'); });
  window.addEventListener('pagehide', function () { hidden(true); });

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir('/data');
    storage = FS.mount(IDBFS, {}, '/data').mount;
    addRunDependency('dd-storage');
    FS.syncfs(true, function (error) {
      if (error) console.error('dumbbell-dash: the saved data could not be read', error);
      removeRunDependency('dd-storage');
    });
    addRunDependency('dd-remote-config');
    fetch('remote_config.json', { cache: 'no-store' })
      .then(function (answer) { return answer.ok ? answer.text() : null; })
      .catch(function () { return null; })
      .then(function (text) {
        if (text !== null) {
          FS.mkdir('/page');
          FS.writeFile('/page/remote_config.json', text);
          args.push('--remote-config', '/page/remote_config.json');
        }
        removeRunDependency('dd-remote-config');
      });
  });
})();
