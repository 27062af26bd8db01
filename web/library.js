// The page's side of the console (src/console/web_backend.cpp): the one
// wait, the event queue the page fills, and the screen it draws. The page
// (web/ovsedit.js) gives each run a `Module.page` with the queue and the
// drawing.
mergeInto(LibraryManager.library, {
  ovs_wait: function (ms) {
    // main's return, once it has slept, comes only through the handlers
    // of the call that started it.
    if (!Asyncify.asyncPromiseHandlers && Module.onMainReturn) {
      Asyncify.asyncPromiseHandlers = { resolve: Module.onMainReturn, reject: Module.onMainFailed };
    }
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.sleep(ms, wakeUp);
    });
  },
  ovs_take_events: function (out, max) {
    var q = Module.page.events;
    var n = Math.min(max, q.length);
    for (var i = 0; i < n; ++i) {
      var e = q.shift();
      for (var j = 0; j < 5; ++j) HEAP32[(out >> 2) + 5 * i + j] = e[j] | 0;
    }
    return n;
  },
  ovs_present: function (cells, x, y, shown) {
    Module.page.present(HEAPU32.subarray(cells >> 2, (cells >> 2) + 2000), x, y, shown);
  },
  ovs_bell: function () {},
  ovs_closed: function () {
    Module.page.closed();
  },
});
