// The page around the editor: the screen as text, keys and the mouse in
// the Windows console's form, and the files, kept in the browser's storage
// (IndexedDB) and never sent anywhere. Each run of the program (the editor,
// a CSV command) is a fresh module on the files as they are.
"use strict";
(function () {
  const COLS = 80, ROWS = 25;
  const GAME = "ovalstr.exe", DIR = "/game";
  const $ = (id) => document.getElementById(id);
  const screenEl = $("screen"), cursorEl = $("cursor"), statusEl = $("status");

  // --- the screen ---------------------------------------------------------
  const spans = [], glyphs = [];
  const shown = new Uint32Array(COLS * ROWS).fill(0xFFFFFFFF);  // the cells as the program drew them
  const painted = new Uint32Array(COLS * ROWS).fill(0xFFFF);    // each span's colours, as its class says
  for (let y = 0; y < ROWS; ++y) {
    const row = document.createElement("div");
    for (let x = 0; x < COLS; ++x) {
      const s = document.createElement("span");
      s.textContent = " ";
      row.appendChild(s);
      spans.push(s);
      glyphs.push(s.firstChild);
    }
    screenEl.appendChild(row);
  }
  let cursor = { x: 1, y: 1, shown: 0 };
  let cellW = 0, cellH = 0;  // measured by fit(), not at each frame
  // When the last key or click came: a new screen in the moments after it
  // is what it did (one may come through another first).
  let keyed = -1e9;
  const KEYED_MS = 500;
  // A glyph that draws nothing: its foreground is not seen.
  const blank = (ch) => ch === 32 || ch === 0xA0 || ch === 0;
  // Only what a change shows is touched: a glyph's text node, a span's
  // class once its colours look different (a blank's foreground does
  // not), nothing else.
  function present(cells, x, y, visible) {
    const texts = [], lit = [];  // [row, first, last] of the changed glyphs; runs whose background changed
    for (let row = 0; row < ROWS; ++row) {
      let first = -1, last = -1, n = 0, run = -1;
      for (let i = row * COLS; i < (row + 1) * COLS; ++i) {
        const c = cells[i], was = shown[i];
        const bgChanged = ((c ^ was) >>> 20) !== 0;
        if (bgChanged && run < 0) run = i;
        if (!bgChanged && run >= 0) { lit.push([run, i]); run = -1; }
        if (c === was) continue;
        const ch = c & 0xFFFF;
        if (ch !== (was & 0xFFFF)) {
          glyphs[i].data = String.fromCharCode(ch);
          if (first < 0) first = i;
          last = i;
          ++n;
        }
        let colours = c >>> 16;
        if (blank(ch)) colours = (colours & 0x70) | (painted[i] & 15);
        if (colours !== painted[i]) {
          spans[i].className = "f" + (colours & 15) + " b" + ((colours >>> 4) & 7);
          painted[i] = colours;
        }
        shown[i] = c;
      }
      if (run >= 0) lit.push([run, (row + 1) * COLS]);
      if (n) texts.push([row, first, last, n]);
    }
    if (texts.length > 8) screenLines = [...Array(ROWS).keys()].map((r) => words(rowText(r)));
    // What the program drew on its timers (the player editor's author line,
    // the clock) is no answer to a key; a new screen shortly after one is.
    if (page.answering || (texts.length > 8 && performance.now() - keyed < KEYED_MS)) tell(texts, lit);
    const moved = x !== cursor.x || y !== cursor.y || visible !== cursor.shown;
    cursor = { x, y, shown: visible };
    if (moved) placeCursor();
    if (!window.ovsFrames) window.ovsFirstFrame = performance.now();
    window.ovsFrames = (window.ovsFrames || 0) + 1;
  }
  // What a key changed, said once to a screen reader: a new screen's first
  // lines; what a dialog or a menu brought (its question), but neither the
  // echo of a key typed into it nor the screen it leaves behind; or, where
  // only colours moved, the highlight's text (the bar's player, a menu's
  // item).
  let screenLines = [];  // each row's words as the last new screen showed them
  const words = (t) => t.replace(/[\u2500-\u257f\u2580-\u259f]+/g, " ").replace(/\s+/g, " ").trim();
  function say(lines) {
    const text = lines.filter((t) => /\w/.test(t)).join(". ");
    if (text && text !== $("said").textContent) $("said").textContent = text;
  }
  function tell(texts, lit) {
    // A row-wide highlight that moved (a player carried along in move mode
    // changes the rows' text too) is the highlight's news.
    const wide = lit.filter(([a, b]) => b - a >= COLS * 3 / 4).map(([a]) => Math.floor(a / COLS));
    if (texts.length > 8) {
      say(texts.map(([r]) => screenLines[r]).filter((t) => /\w/.test(t)).slice(0, 2));
    } else if (texts.length && !texts.every(([r]) => wide.includes(r))) {
      say(texts.filter(([, , , n]) => n >= 5).map(([r, a, b]) => [r, words(cellsText(a, b + 1))])
        .filter(([r, t]) => !(screenLines[r] || "").includes(t)).map(([, t]) => t));
    } else if (lit.length) {
      // The highlight is the run whose new background is the rarest in
      // its column.
      const rarity = ([a]) => {
        let n = 0;
        for (let r = 0; r < ROWS; ++r) if ((shown[r * COLS + a % COLS] >>> 20) === (shown[a] >>> 20)) ++n;
        return n;
      };
      const runs = lit.filter(([a, b]) => b - a >= 4).sort((p, q) => rarity(p) - rarity(q));
      if (runs.length) say([words(cellsText(runs[0][0], runs[0][1]))]);
    }
  }
  function cellsText(a, b) {
    let t = "";
    for (let i = a; i < b; ++i) t += String.fromCharCode(shown[i] & 0xFFFF);
    return t;
  }
  const rowText = (r) => cellsText(r * COLS, (r + 1) * COLS);
  // The cursor blinks by a timer for three seconds after it moved, enough
  // to find it, then stays lit: an idle screen costs nothing.
  const BLINKS = 6;
  let blinkTimer = 0, blinks = 0;
  function placeCursor() {
    clearInterval(blinkTimer);
    cursorEl.style.opacity = "";
    if (!cursor.shown) { cursorEl.style.display = "none"; return; }
    cursorEl.style.display = "block";
    cursorEl.style.width = cellW + "px";
    cursorEl.style.left = (cursor.x - 1) * cellW + "px";
    cursorEl.style.top = (cursor.y * cellH - cellH * 0.2) + "px";
    blinks = 0;
    blinkTimer = setInterval(() => {
      if (++blinks >= BLINKS) { clearInterval(blinkTimer); cursorEl.style.opacity = ""; return; }
      cursorEl.style.opacity = blinks % 2 ? "0" : "";
    }, 500);
  }
  // Lines of plain text on the screen, as a terminal shows what a program
  // printed after it ended.
  function showText(lines) {
    const cells = new Uint32Array(COLS * ROWS).fill(0x70020);
    lines.slice(-ROWS).forEach((line, y) => {
      for (let x = 0; x < Math.min(COLS, line.length); ++x) cells[y * COLS + x] = 0x70000 | (line.charCodeAt(x) & 0xFFFF);
    });
    present(cells, 1, 1, 0);
  }
  // The browser's zoom enlarges the screen, as it does any page's text. A
  // zoom changes devicePixelRatio and leaves the window's width in device
  // pixels as it was; another screen or window changes both, and is
  // fitted anew at the zoom there was. The ratio and the size may change
  // in separate events: what stood for a while is what a change is
  // measured from.
  const look = (zoom) => ({ ratio: window.devicePixelRatio || 1, width: window.innerWidth * (window.devicePixelRatio || 1),
    zoom, at: performance.now() });
  let seen = look(1), stable = seen, zoom = 1;
  let ratioQuery = null;  // matches while the ratio is the one the fit saw
  function zoomNow() {
    const now = look(stable.zoom);
    if (now.at - seen.at >= 300) stable = seen;
    if (now.ratio !== stable.ratio && Math.abs(now.width - stable.width) <= 0.02 * stable.width) {
      now.zoom = stable.zoom * now.ratio / stable.ratio;
      if (Math.abs(now.zoom - 1) < 0.01) now.zoom = 1;
    } else {
      now.zoom = stable.zoom;
    }
    seen = now;
    zoom = now.zoom;
    if (ratioQuery) ratioQuery.removeEventListener("change", refit);
    ratioQuery = window.matchMedia ? matchMedia("(resolution: " + now.ratio + "dppx)") : null;
    if (ratioQuery) ratioQuery.addEventListener("change", refit);
    return zoom;
  }
  window.ovsZoom = () => zoom;
  // Whole cells, as large as the window allows at the page's own zoom: the
  // screen's size at 100px says how it grows. The viewport's own width,
  // since a phone's innerWidth grows with a page wider than the phone; its
  // height without a pinch's zoom, but without the on-screen keyboard.
  function fit() {
    screenEl.classList.add("measured");
    screenEl.style.fontSize = "100px";
    const w = screenEl.offsetWidth / 100, h = screenEl.offsetHeight / 100;
    const panel = $("panel").offsetHeight + $("touch-keys").offsetHeight + 16;
    const vw = Math.min(window.innerWidth, document.documentElement.clientWidth || window.innerWidth);
    const vv = window.visualViewport;
    const vh = vv ? Math.min(window.innerHeight, vv.height * (vv.scale || 1)) : window.innerHeight;
    const size = Math.min((vw - 8) / w, (vh - panel) / h) * zoomNow();
    screenEl.style.fontSize = Math.max(4, Math.floor(size)) + "px";
    const box = screenEl.getBoundingClientRect();
    cellW = box.width / COLS;
    cellH = box.height / ROWS;
    // Each row then keeps the size it has: a glyph's change is laid out
    // within its row alone.
    screenEl.style.setProperty("--row-w", box.width + "px");
    screenEl.style.setProperty("--row-h", cellH + "px");
    screenEl.classList.remove("measured");
    placeCursor();
  }
  // A zoom's new ratio and size may come in separate events: the fit
  // looks once both are in.
  let refitTimer = 0;
  function refit() {
    clearTimeout(refitTimer);
    refitTimer = setTimeout(fit, 50);
  }
  window.addEventListener("resize", refit);
  document.fonts && document.fonts.ready.then(fit);
  fit();

  // --- the running program ---------------------------------------------------
  let run = null;  // the editor's run, while there is one
  const page = {
    events: [], wake: null, timer: 0,
    settled: [],  // called once the program has taken every event and waits
    answering: false,  // the program runs on the user's events, not on a timer
    sleep(ms, wakeUp) {
      this.wake = wakeUp;
      if (ms >= 0) this.timer = setTimeout(() => this.wakeNow(), ms);
      if (!this.events.length) {
        this.answering = false;
        this.settled.splice(0).forEach((f) => f());
      }
    },
    wakeNow() {
      clearTimeout(this.timer);
      const w = this.wake;
      this.wake = null;
      if (w) w();
    },
    push(e) { this.events.push(e); this.answering = true; if (this.wake) this.wakeNow(); },
    present, closed() {},
  };
  // Compiled once for every run; from the bytes, since a static host may
  // not serve .wasm with the type streaming compilation wants. Opened from
  // a file, some browsers (Chromium) refuse to fetch it: the screen says
  // how to serve the page instead.
  let noProgram = false;
  const compiled = fetch("ovsedit.wasm").then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b));
  compiled.catch(() => {
    noProgram = true;
    const here = location.protocol === "file:" ? decodeURIComponent(location.pathname).replace(/\/[^/]*$/, "") : "";
    const folder = here && here.length <= 30 && !/[\s'"]/.test(here) ? here : "FOLDER";
    showText(["", "  ovsedit in the browser", "",
      location.protocol === "file:" ? "  This browser does not let a page opened from a file load its program."
        : "  The program (ovsedit.wasm) could not be loaded.",
      "  Serve this folder and open the page from there, for example with", "",
      "    python3 -m http.server --bind 127.0.0.1 --directory " + folder, "",
      "  and then http://127.0.0.1:8000/ (make run-web does this for the build)."]);
    window.ovsNoProgram = true;
  });
  if ("serviceWorker" in navigator && /^https?:$/.test(location.protocol)) {
    navigator.serviceWorker.register("sw.js").catch(() => {});
  }

  // Runs the program once on `files` (name -> bytes) with `args`; resolves
  // with its exit status, what it printed and its files afterwards.
  function runProgram(args, files, pageSide, onFilesChanged, onStart) {
    return new Promise((resolve) => {
      const out = [];
      let mod = null, done = false;
      const finish = (status) => {
        if (done) return;
        done = true;
        resolve({ status, out, files: mod ? readDir(mod) : files });
      };
      createOvsedit({
        page: pageSide || { events: [], sleep(ms, w) { setTimeout(w, Math.max(0, ms)); }, present() {}, closed() {} },
        print: (t) => out.push(t), printErr: (t) => out.push(t),
        instantiateWasm(imports, ok) {
          compiled.then((m) => WebAssembly.instantiate(m, imports).then((i) => ok(i, m)));
          return {};
        },
        preRun: [(m) => {
          mod = m;
          m.FS.mkdir(DIR);
          for (const [name, data] of files) m.FS.writeFile(DIR + "/" + name, data);
          m.FS.chdir(DIR);
          if (onStart) onStart(m);
        }],
        onFilesChanged: () => onFilesChanged && onFilesChanged(mod),
        onExit: (status) => finish(status),
        onMainReturn: (status) => finish(status),
        onMainFailed: (e) => { out.push("ovsedit: " + String(e)); finish(1); },
        onAbort: () => { out.push("ovsedit: the program stopped unexpectedly"); finish(1); },
      }).then((m) => {
        mod = m;
        try { m.callMain(args); } catch (e) { if (!(e && e.name === "ExitStatus")) { out.push(String(e)); finish(1); } }
      });
    });
  }
  function readDir(m) {
    const files = new Map();
    for (const name of m.FS.readdir(DIR)) {
      if (name === "." || name === "..") continue;
      const p = DIR + "/" + name;
      if (m.FS.isFile(m.FS.stat(p).mode)) files.set(name, m.FS.readFile(p));
    }
    return files;
  }

  // --- the files, kept in IndexedDB ------------------------------------------
  let files = new Map();      // what the editor's directory holds
  let downloaded = null;      // the game as last opened or downloaded
  let db = null;
  let readOnly = false;            // another tab holds the game: nothing is stored
  let writes = Promise.resolve();  // the stores, in the order they were asked for
  function openDb() {
    return new Promise((resolve) => {
      if (!window.indexedDB) return resolve(null);
      const r = indexedDB.open("ovsedit", 1);
      r.onupgradeneeded = () => { r.result.createObjectStore("files"); r.result.createObjectStore("meta"); };
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => resolve(null);
    });
  }
  // One transaction; true once it is complete, false when it failed or
  // was aborted (a full quota aborts it).
  function transaction(name, mode, fn) {
    return new Promise((resolve) => {
      let t;
      try {
        t = db.transaction(name, mode);
        fn(t.objectStore(name));
      } catch (e) {
        if (t) try { t.abort(); } catch (_) { /* already over */ }
        storageFailed(e);
        return resolve(false);
      }
      t.oncomplete = () => resolve(true);
      t.onabort = t.onerror = (e) => {
        if (e) e.preventDefault && e.preventDefault();
        storageFailed(t.error);
        resolve(false);
      };
    });
  }
  function store(name, fn) {
    if (!db || readOnly) return Promise.resolve(true);
    const p = transaction(name, "readwrite", fn);
    writes = writes.then(() => p);
    return p;
  }
  // The page's disk error report: what the editor shows is not kept.
  let failures = 0;
  function storageFailed(e) {
    window.ovsStorageErrors = ++failures;
    statusEl.className = "error";
    statusEl.textContent = "The browser's storage refused to keep the files (" + ((e && e.name) || "an error") +
      "): the editor shows and holds the last change, but closing or reloading this page would lose it. " +
      "Download the game file now to keep it" + (e && e.name === "QuotaExceededError" ? ", and free some space." : ".");
    showFiles();
  }
  async function loadStored() {
    if (!db) db = await openDb();
    if (!db) return;
    files = new Map();
    await transaction("files", "readonly", (s) => {
      s.openCursor().onsuccess = (e) => {
        const c = e.target.result;
        if (c) { files.set(c.key, new Uint8Array(c.value)); c.continue(); }
      };
    });
    await transaction("meta", "readonly", (s) => { s.get("downloaded").onsuccess = (e) => { downloaded = e.target.result || null; }; });
  }
  function keep(newFiles) {
    const old = files;
    files = newFiles;
    return store("files", (s) => {
      for (const name of old.keys()) if (!files.has(name)) s.delete(name);
      for (const [name, data] of files) if (!same(old.get(name), data)) s.put(data, name);
    }).then((ok) => { showFiles(); return ok; });
  }
  function keepDownloaded(bytes) {
    downloaded = bytes ? new Uint8Array(bytes) : null;
    return store("meta", (s) => s.put(downloaded, "downloaded")).then((ok) => { showFiles(); return ok; });
  }
  // Asked once: storage the browser does not clear when space runs short.
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  function same(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }
  const unsaved = () => files.has(GAME) && !same(files.get(GAME), downloaded);
  window.addEventListener("beforeunload", (e) => {
    if (!unsaved() || window.ovsLeaving) return;
    e.preventDefault();
    e.returnValue = "";
  });

  // Downloads of the files the editor made: the game, its safety copy,
  // team files, CSV.
  const urls = [];
  function download(name, data) {
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([data], { type: "application/octet-stream" }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }
  function offered(name) { return /\.(ovs|bak|csv|hst)$/i.test(name); }
  function showFiles() {
    const box = $("files");
    box.textContent = "";
    urls.splice(0).forEach((u) => URL.revokeObjectURL(u));
    const names = [...files.keys()].filter(offered).sort();
    if (names.length) box.appendChild(document.createTextNode("Download: "));
    for (const name of names) {
      const a = document.createElement("a");
      const u = URL.createObjectURL(new Blob([files.get(name)], { type: "application/octet-stream" }));
      urls.push(u);
      a.href = u;
      a.download = name;
      a.textContent = name;
      a.dataset.file = name;
      box.appendChild(a);
      // A space between names, so a long list wraps on a narrow screen.
      box.appendChild(document.createTextNode(" "));
    }
    $("download-game").disabled = !files.has(GAME);
    $("export-csv").disabled = !files.has(GAME);
    $("export-xlsx").disabled = !files.has(GAME);
    $("import-label").hidden = !files.has(GAME);
    $("unsaved").hidden = !unsaved();
  }
  // A change the editor made this moment is kept before anything else.
  function flushKeep() {
    if (syncTimer && run && run.mod) {
      clearTimeout(syncTimer);
      syncTimer = 0;
      keep(readDir(run.mod));
    }
    return writes;
  }
  // What the editor shows but holds unwritten (the team browser's moves)
  // goes to its files first: the program is asked, and has done it once it
  // waits again.
  function writePending() {
    if (!run || !run.mod) return Promise.resolve();
    const done = new Promise((r) => page.settled.push(r));
    page.push([3, 0, 0, 0, 0]);
    return Promise.race([done, new Promise((r) => setTimeout(r, 2000))]);
  }
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") writePending().then(flushKeep);
  });
  $("download-game").onclick = async () => {
    await writePending();
    if (run && run.mod) { clearTimeout(syncTimer); syncTimer = 0; keep(readDir(run.mod)); }
    const game = files.get(GAME);
    if (!game) return;
    download(GAME, game);
    keepDownloaded(game);
  };

  // --- the editor ----------------------------------------------------------------
  let syncTimer = 0;
  function startEditor() {
    if (noProgram) return;
    if (!files.has(GAME)) {
      showText(["", "  ovsedit in the browser", "",
        "  Open your game file (ovalstr.exe) with the button below, or drop it",
        "  anywhere on this page. It stays in this browser: nothing is uploaded."]);
      return;
    }
    $("start-again").hidden = true;
    $("apply-import").hidden = true;
    if (!failures) statusEl.textContent = readOnly ? readOnlyNote : "";
    page.events.length = 0;
    run = { mod: null };
    const current = run;
    runProgram([], files, page, (m) => {
      clearTimeout(syncTimer);
      syncTimer = setTimeout(() => { syncTimer = 0; keep(readDir(m)); }, 0);
    }, (m) => { current.mod = m; }).then((r) => {
      run = null;
      clearTimeout(syncTimer);
      syncTimer = 0;
      keep(r.files);
      // What the program printed at its end (the farewell, or a disk error
      // report) stands on the screen, as in a terminal.
      showText(r.out.join("\n").split("\n"));
      $("start-again").hidden = false;
      window.ovsEnded = (window.ovsEnded || 0) + 1;
    });
  }
  $("start-again").onclick = startEditor;
  // For scripts of the user's own (and the tests): the running editor's
  // module, whose FS holds its files.
  window.ovsModule = () => (run ? run.mod : null);

  async function openGame(file) {
    const data = new Uint8Array(await file.arrayBuffer());
    if (readOnly) {
      statusEl.textContent = "This tab is read-only: open another game in the tab that holds this one, or take it over.";
      return;
    }
    // A file that is not the game is said so at once, as the program says
    // it, and never kept: the game as it was stays.
    const probe = await runProgram(["export", "probe.csv"], new Map([[GAME, data]]));
    if (probe.status !== 0) {
      const cause = (probe.out.find((l) => / game| player table/.test(l)) || probe.out[0] || "")
        .replace(/^ovsedit: /, "");
      statusEl.className = "error";
      statusEl.textContent = file.name + " was not opened. " + cause +
        " Open the game's own ovalstr.exe, or its safety copy ovalstr.bak.";
      window.ovsNotGame = (window.ovsNotGame || 0) + 1;
      return;
    }
    await flushKeep();
    if (unsaved() && !confirm("The game file has changes you have not downloaded. Open another one?")) return;
    const before = files, beforeDownloaded = downloaded;
    const next = new Map();
    // Team files and CSV stay; the safety copy, the journal and the
    // history belong to the game they came from.
    for (const [name, d] of files) if (/\.(ovs|csv)$/i.test(name)) next.set(name, d);
    next.set(GAME, data);
    if (!(await keep(next)) || !(await keepDownloaded(data))) {
      // Nothing half opened: the game as it was stays, in the editor too.
      files = before;
      downloaded = beforeDownloaded;
      showFiles();
      statusEl.textContent += " The game file was not opened.";
      window.ovsOpenRefused = (window.ovsOpenRefused || 0) + 1;
      return;
    }
    window.ovsLeaving = true;
    location.reload();
  }
  async function addTeams(list) {
    for (const f of list) {
      const data = new Uint8Array(await f.arrayBuffer());
      files.set(f.name, data);
      if (run && run.mod) run.mod.FS.writeFile(DIR + "/" + f.name, data);
    }
    await keep(new Map(files));
    statusEl.textContent = "Team files ready for File/Open: " + list.map((f) => f.name).join(", ");
  }
  $("open-game").onchange = (e) => e.target.files[0] && openGame(e.target.files[0]);
  $("open-team").onchange = (e) => addTeams([...e.target.files]);

  // --- CSV: the command line's export and import, run on the files -----------
  function currentFiles() { return run && run.mod ? readDir(run.mod) : files; }
  async function exportAs(name) {
    await writePending();
    const r = await runProgram(["export", name], currentFiles());
    report(r);
    if (r.status === 0 && r.files.has(name)) download(name, r.files.get(name));
  }
  $("export-csv").onclick = () => exportAs("ovsedit.csv");
  $("export-xlsx").onclick = () => exportAs("ovsedit.xlsx");
  let pendingImport = null;
  // The user's own name for the sheet, so the reports name their file; a
  // workbook is imported as one, and the program tells them by the name.
  function sheetName(f) {
    if (/^[A-Za-z0-9_.() -]{1,64}\.(csv|xlsx|ods)$/i.test(f.name) && f.name !== GAME) return f.name;
    const kind = /\.(xlsx|ods)$/i.exec(f.name);
    return "import." + (kind ? kind[1].toLowerCase() : "csv");
  }
  async function importCsv(file) {
    if (!files.has(GAME)) { statusEl.textContent = "Open the game file first, then import the CSV or workbook."; return; }
    const data = new Uint8Array(await file.arrayBuffer());
    await writePending();
    const name = sheetName(file);
    const input = new Map(currentFiles());
    input.set(name, data);
    const r = await runProgram(["import", name, "--dry-run"], input);
    report(r);
    pendingImport = r.status === 0 ? { name, data } : null;
    $("apply-import").hidden = !pendingImport;
  }
  $("import-csv").onchange = (e) => e.target.files[0] && importCsv(e.target.files[0]);
  $("apply-import").onclick = async () => {
    if (run) { statusEl.textContent = "Leave the editor first (Esc on the team browser), then apply the import."; return; }
    const input = new Map(files);
    input.set(pendingImport.name, pendingImport.data);
    const r = await runProgram(["import", pendingImport.name], input);
    report(r);
    if (!files.has(pendingImport.name)) r.files.delete(pendingImport.name);
    await keep(r.files);
    $("apply-import").hidden = true;
    pendingImport = null;
  };
  function report(r) {
    const el = $("csv-report");
    el.hidden = false;
    el.textContent = r.out.join("\n") + (r.status ? "\n(exit status " + r.status + ")" : "");
    window.ovsReports = (window.ovsReports || 0) + 1;
  }

  // --- keys and the mouse ------------------------------------------------------------
  const ALT = 0x2, CTRL = 0x8;
  // The browser keeps these; the editor has no use for them.
  const browserKeys = new Set([116, 122, 123]);  // F5, F11, F12
  const keysEl = $("keys");
  function key(vk, ch, state) { keyed = performance.now(); page.push([1, vk, ch, state, 0]); }
  document.addEventListener("keydown", (e) => {
    if (!run || e.metaKey || browserKeys.has(e.keyCode)) return;
    if (e.target !== keysEl && (e.target instanceof HTMLInputElement || e.target instanceof HTMLButtonElement)) return;
    if ([16, 17, 18, 20, 91, 92, 93, 144, 145].includes(e.keyCode)) return;  // modifiers alone
    // Tab moves between the screen and the page's controls; the editor has
    // no use for it.
    if (e.keyCode === 9 && !e.ctrlKey && !e.altKey) return;
    // An on-screen keyboard's keys come as text (the input event below).
    if (e.keyCode === 229 || e.isComposing) return;
    // Ctrl+C with text selected copies it, as in any page.
    if (e.ctrlKey && e.keyCode === 67 && String(window.getSelection())) return;
    let ch = 0;
    if (e.key.length === 1) ch = e.key.charCodeAt(0);
    else if (e.keyCode === 9) ch = 9;
    if (e.ctrlKey && !e.altKey && e.keyCode >= 65 && e.keyCode <= 90) ch = e.keyCode - 64;
    const state = (e.altKey ? ALT : 0) | (e.ctrlKey ? CTRL : 0);
    e.preventDefault();
    key(e.keyCode, ch, state);
  });
  // Text typed on an on-screen keyboard: each character as its key.
  keysEl.addEventListener("input", () => {
    const text = keysEl.value;
    keysEl.value = "";
    if (!run) return;
    for (const c of text) {
      const code = c.charCodeAt(0);
      const vk = /[a-z0-9]/i.test(c) ? c.toUpperCase().charCodeAt(0) : c === " " ? 32 : 0;
      key(vk, code === 10 ? 13 : code, 0);
    }
  });
  // The on-screen keys a touch device lacks.
  for (const b of document.querySelectorAll("#touch-keys button")) {
    b.addEventListener("click", () => {
      if (!run) return;
      const alt = b.dataset.alt;
      const vk = +b.dataset.key;
      // As a keyboard's keydown gives them: no character but Alt's letter.
      key(vk, alt ? alt.charCodeAt(0) : 0, alt ? ALT : 0);
    });
  }
  let touching = false;
  function useTouch() {
    if (touching) return;
    touching = true;
    $("touch-keys").hidden = false;
    fit();
  }
  if (window.matchMedia && matchMedia("(pointer: coarse)").matches) useTouch();
  // The keys go back to the editor once a control of the page has been
  // used; on a touch device to the hidden input, whose focus brings up
  // the on-screen keyboard.
  function focusScreen() {
    (touching ? keysEl : screenEl).focus({ preventScroll: true });
  }
  document.addEventListener("click", (e) => {
    if (e.target.closest && e.target.closest("button") && !e.target.closest("#other-tab")) setTimeout(focusScreen, 0);
  });
  document.addEventListener("change", (e) => {
    if (e.target instanceof HTMLInputElement && e.target.type === "file") setTimeout(focusScreen, 0);
  });
  screenEl.addEventListener("touchstart", () => { lastTouch = performance.now(); useTouch(); }, { passive: true });
  screenEl.addEventListener("touchend", () => { keysEl.focus({ preventScroll: true }); }, { passive: true });
  const WHEELED = 0x4, DOUBLE = 0x2;
  function cellOf(e) {
    const r = screenEl.getBoundingClientRect();
    const x = Math.min(COLS - 1, Math.max(0, Math.floor((e.clientX - r.left) / (r.width / COLS))));
    const y = Math.min(ROWS - 1, Math.max(0, Math.floor((e.clientY - r.top) / (r.height / ROWS))));
    return x | (y << 16);
  }
  let lastTouch = -1e9;
  screenEl.addEventListener("mousedown", (e) => {
    // A tap's own mousedown would give the screen the focus.
    if (performance.now() - lastTouch < 1000) { e.preventDefault(); keysEl.focus({ preventScroll: true }); }
    if (!run) return;
    keyed = performance.now();
    page.push([2, cellOf(e), e.buttons, e.detail === 2 ? DOUBLE : 0, 0]);
  });
  screenEl.addEventListener("mouseup", (e) => { if (run) page.push([2, cellOf(e), e.buttons, 0, 0]); });
  screenEl.addEventListener("contextmenu", (e) => { if (run) e.preventDefault(); });
  // The wheel by distance: a row for each line's height it moved, so a
  // trackpad's many small steps add up instead of counting a row each.
  let wheeled = 0;
  screenEl.addEventListener("wheel", (e) => {
    if (!run || e.deltaY === 0) return;
    e.preventDefault();
    const line = cellH || 16;
    wheeled += e.deltaMode === 1 ? e.deltaY * line : e.deltaMode === 2 ? e.deltaY * line * ROWS : e.deltaY;
    while (Math.abs(wheeled) >= line - 0.5) {
      const up = wheeled < 0;
      wheeled += up ? line : -line;
      page.push([2, cellOf(e), ((up ? 120 : -120) & 0xFFFF) << 16, WHEELED, 0]);
    }
  }, { passive: false });

  // Drop a file anywhere: a team file, a CSV to import, or the game.
  document.addEventListener("dragover", (e) => e.preventDefault());
  document.addEventListener("drop", (e) => {
    e.preventDefault();
    const list = [...e.dataTransfer.files];
    const teams = list.filter((f) => /\.ovs$/i.test(f.name));
    const csv = list.find((f) => /\.(csv|xlsx|ods)$/i.test(f.name));
    const game = list.find((f) => !/\.(ovs|csv|xlsx|ods)$/i.test(f.name));
    if (teams.length) addTeams(teams);
    if (csv) importCsv(csv);
    if (game) openGame(game);
  });

  // --- one editor per stored game, across this browser's tabs ---------------------
  // The tab that holds the lock keeps the files; another one asks first. A
  // tab taking over asks the holder to let go, which it does once its
  // stores are done.
  const LOCK = "ovsedit-game";
  const readOnlyNote = "Read-only: this game is open in another tab, and nothing changed here is kept " +
    "in this browser (Download the game file to keep it).";
  let releaseLock = null;
  const channel = window.BroadcastChannel ? new BroadcastChannel("ovsedit") : null;
  // Where Web Locks are missing the tabs ask each other: a holder answers
  // "held" at once, and says "released" once it has let go.
  function holdByAsking(wait) {
    return new Promise((resolve) => {
      let timer = 0;
      const done = (held) => {
        channel.removeEventListener("message", heard);
        clearTimeout(timer);
        if (held) releaseLock = () => {};
        resolve(held);
      };
      const heard = (e) => {
        if (e.data === "held" && !wait) done(false);
        if (e.data === "released" && wait) done(true);
      };
      channel.addEventListener("message", heard);
      channel.postMessage(wait ? "take-over" : "held?");
      timer = setTimeout(() => done(true), wait ? 5000 : 300);
    });
  }
  function holdLock(wait) {
    if (!navigator.locks) return channel ? holdByAsking(wait) : Promise.resolve(true);
    return new Promise((resolve) => {
      navigator.locks.request(LOCK, wait ? {} : { ifAvailable: true }, (lock) => {
        if (!lock) { resolve(false); return null; }
        resolve(true);
        return new Promise((r) => { releaseLock = r; });
      }).catch(() => resolve(false));
    });
  }
  if (channel) {
    channel.addEventListener("message", async (e) => {
      if (e.data === "held?" && releaseLock) channel.postMessage("held");
      if (e.data !== "take-over" || !releaseLock) return;
      await flushKeep();
      readOnly = true;
      const r = releaseLock;
      releaseLock = null;
      r();
      channel.postMessage("released");
      statusEl.className = "";
      statusEl.textContent = "Another tab took this game over: nothing changed here is kept in this browser " +
        "any more (Download the game file to keep it).";
      window.ovsGaveUp = true;
    });
  }
  function askOtherTab() {
    $("other-tab").hidden = false;
    showText(["", "  ovsedit in the browser", "",
      "  This game is open in another tab.", "",
      "  Open it here read-only, or take it over: the other tab keeps what it",
      "  has changed first, and from then on only this tab keeps changes."]);
    $("read-only").focus();
  }
  $("read-only").onclick = async () => {
    $("other-tab").hidden = true;
    readOnly = true;
    await loadStored();
    showFiles();
    startEditor();
  };
  $("take-over").onclick = async () => {
    $("other-tab").hidden = true;
    statusEl.textContent = "Waiting for the other tab to keep its changes…";
    if (channel && navigator.locks) channel.postMessage("take-over");
    await holdLock(true);
    readOnly = false;
    statusEl.textContent = "";
    await loadStored();
    showFiles();
    startEditor();
  };

  (async () => {
    db = await openDb();
    if (!(await holdLock(false))) { askOtherTab(); return; }
    await loadStored();
    showFiles();
    startEditor();
  })();
})();
