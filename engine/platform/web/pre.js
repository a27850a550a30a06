// Start-up of the web build, before the program runs.
//  - Its command line comes from the page's address: every "arg" parameter is one
//    argument, in order (index.html?arg=--seed&arg=7).
//  - The data folder (save record, key-value store, downloaded songs) lives in the
//    browser's IndexedDB: the default data folder's parent is an IDBFS mount, read before
//    the program starts and written back a moment after each change and when the page is
//    hidden or left.
//  - Standard output and errors go to the console.
var Module = typeof Module !== "undefined" ? Module : {};
// Worker threads load this file too: they have no page, and the main thread does all of it.
if (typeof window !== "undefined") (function() {
  var params = new URLSearchParams(window.location.search);
  Module.arguments = params.getAll("arg");
  var dataRoot = "/home/web_user/.local/share";
  Module.zvSync = { busy: false, again: false, lastError: null, done: 0 };
  function sync() {
    var s = Module.zvSync;
    if (s.busy) { s.again = true; return; }
    s.busy = true;
    FS.syncfs(false, function(err) {
      s.busy = false;
      s.lastError = err ? String(err) : null;
      s.done++;
      if (s.again) { s.again = false; sync(); }
    });
  }
  Module.zvPersist = sync;
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function() {
    FS.mkdirTree(dataRoot);
    FS.mount(IDBFS, {}, dataRoot);
    addRunDependency("zimvora-data");
    FS.syncfs(true, function(err) {
      if (err) console.error("data: cannot read the saved data from IndexedDB: " + err);
      removeRunDependency("zimvora-data");
      // Written back once a second while the game runs; only changed files are stored.
      setInterval(sync, 1000);
    });
  });
  document.addEventListener("visibilitychange", function() { if (document.hidden) sync(); });
  window.addEventListener("pagehide", sync);
  Module.print = function(t) { console.log(t); };
  Module.printErr = function(t) { console.error(t); };
  Module.onExit = function(code) {
    Module.zvExitCode = code;
    sync();
  };
})();
