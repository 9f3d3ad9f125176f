// The save in the browser: the game's data folder (/save) lives in IndexedDB through
// Emscripten's IDBFS. It is read in before the game starts, and written back after the
// game's commits, at most once a second, and at once when the page is hidden or closed.
// Without IndexedDB (a private window in some browsers) the folder stays in memory and the
// page says that nothing will be kept.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var folder = '/save';  // the game's data folder in a page (app/options.cpp)
  FS.mkdir(folder);
  if (typeof indexedDB === 'undefined' || indexedDB === null) {
    Module.raftNotice('This browser keeps no saves here (no IndexedDB): you can play, but progress is lost when the page closes.');
    return;
  }
  FS.mount(IDBFS, {}, folder);
  addRunDependency('raft-save');
  FS.syncfs(true, function (error) {
    if (error) {
      Module.raftNotice('The saved game could not be read from the browser (' + error + '); a new game starts and nothing is kept.');
      Module.raftSaveOff = true;
    }
    removeRunDependency('raft-save');
  });
});

(function () {
  var minGapMs = 1000;
  var running = false;  // a write-back is under way
  var again = false;    // something changed while it ran
  var last = 0;
  var timer = null;
  var failedOnce = false;

  function writeBack() {
    timer = null;
    if (Module.raftSaveOff || typeof IDBFS === 'undefined') return;
    if (running) { again = true; return; }
    running = true;
    last = Date.now();
    FS.syncfs(false, function (error) {
      running = false;
      if (error && !failedOnce) {
        failedOnce = true;  // a full quota: said once, the game plays on
        Module.raftNotice('The browser refused to store the save (' + error + '); the game plays on, but recent progress may not be kept.');
      } else if (!error) {
        failedOnce = false;
      }
      if (again) { again = false; Module.raftSaved(); }
    });
  }

  // Called by the game after each commit.
  Module.raftSaved = function () {
    if (timer !== null || running) { again = again || running; return; }
    var wait = Math.max(0, last + minGapMs - Date.now());
    timer = setTimeout(writeBack, wait);
  };

  // Hidden or closed: the game leaves the front (and commits) and the folder goes back now.
  function leaving() {
    if (Module._raft_page_shown) Module._raft_page_shown(0);
    if (timer !== null) { clearTimeout(timer); timer = null; }
    writeBack();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') {
      leaving();
    } else if (Module._raft_page_shown) {
      Module._raft_page_shown(1);
    }
  });
  window.addEventListener('pagehide', leaving);
})();
