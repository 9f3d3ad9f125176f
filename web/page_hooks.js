// The page tests' view of the save's write-back (storage.js), linked only into the page built
// for them: each write of the folder to IndexedDB is numbered as it starts, and the number of
// the last one finished is kept, so a test waits for a write that began after what it did.
Module.raftPageTests = { writeBacksStarted: 0, writeBackDone: 0 };
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var syncfs = FS.syncfs;
  FS.syncfs = function (populate, callback) {
    if (populate) return syncfs.apply(FS, arguments);
    var counts = Module.raftPageTests;
    var number = ++counts.writeBacksStarted;
    return syncfs.call(FS, populate, function (error) {
      if (!error) counts.writeBackDone = Math.max(counts.writeBackDone, number);
      callback(error);
    });
  };
});
