// The page's side of the browser build, run before the game starts: the URL's switches become
// the command line, the data folder is the browser's storage (IndexedDB), a remote_config.json
// beside the page serves the remote values, and #game-status shows the game's progress.
(function () {
  var params = new URLSearchParams(window.location.search);
  var args = ['--data-dir', '/data', '--packaged-dir', '/Packaged'];
  // The URL switches that make sense in a page, as the command line spells them.
  var valued = { seed: '--seed', seconds: '--seconds', level: '--level', stage: '--stage' };
  Object.keys(valued).forEach(function (key) {
    if (params.has(key)) args.push(valued[key], params.get(key));
  });
  if (params.has('autoplay')) args.push('--autoplay');
  if (params.has('test-menu')) args.push('--test-menu');
  Module.arguments = args;

  var status = { state: 'loading', races_finished: 0, level: null, coins: null };
  var timings = { start: performance.now(), firstMenu: null };
  Module.ddTimings = timings;
  function show() {
    var element = document.getElementById('game-status');
    if (element) element.textContent = JSON.stringify(status);
  }

  // One copy into IndexedDB at a time; a request meanwhile runs once that one has finished.
  var syncing = false;
  var again = null;
  function persist(progress) {
    if (syncing) {
      again = { progress: progress || (again && again.progress) };
      return;
    }
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      // A file renamed away during the copy (a settings or database write) fails it: copy again.
      if (error) again = { progress: progress || (again && again.progress) };
      else if (progress) {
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
    if (status.state === 'menu' && timings.firstMenu === null) timings.firstMenu = performance.now() - timings.start;
    show();
    persist(hasProgress ? { level: level, coins: coins } : null);
  };
  // A tab closed or sent to the background keeps what was played up to now.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') persist(null);
  });
  window.addEventListener('pagehide', function () { persist(null); });

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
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
