// JS functions the web build provides to the C library.
mergeInto(LibraryManager.library, {
  // fsync: the data folder is an IndexedDB mount that pre.js writes back a moment after
  // each change; a file synced asks for that write-back now instead of suspending the
  // program until IndexedDB has stored it (which only the frame loop may do).
  fd_sync__proxy: 'sync',
  fd_sync__sig: 'ii',
  fd_sync: function(fd) {
    if (Module.zvPersist) Module.zvPersist();
    return 0;
  },
});
