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
  const spans = [];
  const shown = new Uint32Array(COLS * ROWS).fill(0xFFFFFFFF);
  for (let y = 0; y < ROWS; ++y) {
    const row = document.createElement("div");
    for (let x = 0; x < COLS; ++x) {
      const s = document.createElement("span");
      s.textContent = " ";
      row.appendChild(s);
      spans.push(s);
    }
    screenEl.appendChild(row);
  }
  let cursor = { x: 1, y: 1, shown: 0 };
  // Only the cells that changed are touched.
  function present(cells, x, y, visible) {
    for (let i = 0; i < COLS * ROWS; ++i) {
      const c = cells[i];
      if (c === shown[i]) continue;
      const s = spans[i];
      if ((c & 0xFFFF) !== (shown[i] & 0xFFFF)) s.textContent = String.fromCharCode(c & 0xFFFF);
      if ((c >>> 16) !== (shown[i] >>> 16)) s.className = "f" + ((c >>> 16) & 15) + " b" + ((c >>> 20) & 7);
      shown[i] = c;
    }
    cursor = { x, y, shown: visible };
    placeCursor();
    if (!window.ovsFrames) window.ovsFirstFrame = performance.now();
    window.ovsFrames = (window.ovsFrames || 0) + 1;
  }
  function placeCursor() {
    if (!cursor.shown) { cursorEl.style.display = "none"; return; }
    const cw = screenEl.offsetWidth / COLS, ch = screenEl.offsetHeight / ROWS;
    cursorEl.style.display = "block";
    cursorEl.style.width = cw + "px";
    cursorEl.style.left = (cursor.x - 1) * cw + "px";
    cursorEl.style.top = (cursor.y * ch - ch * 0.2) + "px";
    // Restarts the blink, so the cursor shows while it moves.
    cursorEl.style.animation = "none";
    void cursorEl.offsetWidth;
    cursorEl.style.animation = "";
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
  // Whole cells, as large as the window allows: the screen's size at
  // 100px says how it grows.
  function fit() {
    screenEl.style.fontSize = "100px";
    const w = screenEl.offsetWidth / 100, h = screenEl.offsetHeight / 100;
    const panel = $("panel").offsetHeight + 16;
    const size = Math.min((window.innerWidth - 8) / w, (window.innerHeight - panel) / h);
    screenEl.style.fontSize = Math.max(8, Math.floor(size)) + "px";
    placeCursor();
  }
  window.addEventListener("resize", fit);
  document.fonts && document.fonts.ready.then(fit);
  fit();

  // --- the running program ---------------------------------------------------
  let run = null;  // the editor's run, while there is one
  const page = {
    events: [], wake: null, timer: 0,
    sleep(ms, wakeUp) {
      this.wake = wakeUp;
      if (ms >= 0) this.timer = setTimeout(() => this.wakeNow(), ms);
    },
    wakeNow() {
      clearTimeout(this.timer);
      const w = this.wake;
      this.wake = null;
      if (w) w();
    },
    push(e) { this.events.push(e); if (this.wake) this.wakeNow(); },
    present, closed() {},
  };
  // Compiled once for every run; from the bytes, since a static host may
  // not serve .wasm with the type streaming compilation wants.
  const compiled = fetch("ovsedit.wasm").then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b));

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
  function openDb() {
    return new Promise((resolve) => {
      if (!window.indexedDB) return resolve(null);
      const r = indexedDB.open("ovsedit", 1);
      r.onupgradeneeded = () => { r.result.createObjectStore("files"); r.result.createObjectStore("meta"); };
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => resolve(null);
    });
  }
  function store(name, fn) {
    if (!db) return Promise.resolve();
    return new Promise((resolve) => {
      const t = db.transaction(name, "readwrite");
      fn(t.objectStore(name));
      t.oncomplete = t.onerror = () => resolve();
    });
  }
  async function loadStored() {
    db = await openDb();
    if (!db) return;
    await store("files", (s) => {
      s.openCursor().onsuccess = (e) => {
        const c = e.target.result;
        if (c) { files.set(c.key, new Uint8Array(c.value)); c.continue(); }
      };
    });
    await store("meta", (s) => { s.get("downloaded").onsuccess = (e) => { downloaded = e.target.result || null; }; });
  }
  function keep(newFiles) {
    const old = files;
    files = newFiles;
    return store("files", (s) => {
      for (const name of old.keys()) if (!files.has(name)) s.delete(name);
      for (const [name, data] of files) if (!same(old.get(name), data)) s.put(data, name);
    }).then(showFiles);
  }
  function keepDownloaded(bytes) {
    downloaded = bytes ? new Uint8Array(bytes) : null;
    return store("meta", (s) => s.put(downloaded, "downloaded"));
  }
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
    }
    $("download-game").disabled = !files.has(GAME);
    $("export-csv").disabled = !files.has(GAME);
    $("export-xlsx").disabled = !files.has(GAME);
  }
  $("download-game").onclick = () => {
    if (run) files = readDir(run.mod);
    const game = files.get(GAME);
    if (!game) return;
    download(GAME, game);
    keepDownloaded(game);
  };

  // --- the editor ----------------------------------------------------------------
  let syncTimer = 0;
  function startEditor() {
    if (!files.has(GAME)) {
      showText(["", "  ovsedit in the browser", "",
        "  Open your game file (ovalstr.exe) with the button below, or drop it",
        "  anywhere on this page. It stays in this browser: nothing is uploaded."]);
      return;
    }
    $("start-again").hidden = true;
    $("apply-import").hidden = true;
    statusEl.textContent = "";
    page.events.length = 0;
    run = { mod: null };
    const current = run;
    runProgram([], files, page, (m) => {
      clearTimeout(syncTimer);
      syncTimer = setTimeout(() => keep(readDir(m)), 0);
    }, (m) => { current.mod = m; }).then((r) => {
      run = null;
      clearTimeout(syncTimer);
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
    if (run && unsaved() && !confirm("The game file has changes you have not downloaded. Open another one?")) return;
    const next = new Map();
    // Team files and CSV stay; the safety copy, the journal and the
    // history belong to the game they came from.
    for (const [name, d] of files) if (/\.(ovs|csv)$/i.test(name)) next.set(name, d);
    next.set(GAME, data);
    await keep(next);
    await keepDownloaded(data);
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
    const r = await runProgram(["export", name], currentFiles());
    report(r);
    if (r.status === 0 && r.files.has(name)) download(name, r.files.get(name));
  }
  $("export-csv").onclick = () => exportAs("ovsedit.csv");
  $("export-xlsx").onclick = () => exportAs("ovsedit.xlsx");
  // A workbook is imported as one: the program tells them by the name.
  let pendingImport = null, importName = "import.csv";
  async function importCsv(file) {
    const data = new Uint8Array(await file.arrayBuffer());
    const kind = /\.(xlsx|ods)$/i.exec(file.name);
    importName = "import." + (kind ? kind[1].toLowerCase() : "csv");
    const input = new Map(currentFiles());
    input.set(importName, data);
    const r = await runProgram(["import", importName, "--dry-run"], input);
    report(r);
    pendingImport = r.status === 0 ? data : null;
    $("apply-import").hidden = !pendingImport;
  }
  $("import-csv").onchange = (e) => e.target.files[0] && importCsv(e.target.files[0]);
  $("apply-import").onclick = async () => {
    if (run) { statusEl.textContent = "Leave the editor first (Esc on the team browser), then apply the import."; return; }
    const input = new Map(files);
    input.set(importName, pendingImport);
    const r = await runProgram(["import", importName], input);
    report(r);
    r.files.delete(importName);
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
  document.addEventListener("keydown", (e) => {
    if (!run || e.metaKey || browserKeys.has(e.keyCode)) return;
    if (e.target instanceof HTMLInputElement || e.target instanceof HTMLButtonElement) return;
    if ([16, 17, 18, 20, 91, 92, 93, 144, 145].includes(e.keyCode)) return;  // modifiers alone
    // Ctrl+C with text selected copies it, as in any page.
    if (e.ctrlKey && e.keyCode === 67 && String(window.getSelection())) return;
    let ch = 0;
    if (e.key.length === 1) ch = e.key.charCodeAt(0);
    else if (e.keyCode === 9) ch = 9;
    if (e.ctrlKey && !e.altKey && e.keyCode >= 65 && e.keyCode <= 90) ch = e.keyCode - 64;
    const state = (e.altKey ? ALT : 0) | (e.ctrlKey ? CTRL : 0);
    e.preventDefault();
    page.push([1, e.keyCode, ch, state, 0]);
  });
  const WHEELED = 0x4, DOUBLE = 0x2;
  function cellOf(e) {
    const r = screenEl.getBoundingClientRect();
    const x = Math.min(COLS - 1, Math.max(0, Math.floor((e.clientX - r.left) / (r.width / COLS))));
    const y = Math.min(ROWS - 1, Math.max(0, Math.floor((e.clientY - r.top) / (r.height / ROWS))));
    return x | (y << 16);
  }
  screenEl.addEventListener("mousedown", (e) => {
    if (!run) return;
    page.push([2, cellOf(e), e.buttons, e.detail === 2 ? DOUBLE : 0, 0]);
  });
  screenEl.addEventListener("mouseup", (e) => { if (run) page.push([2, cellOf(e), e.buttons, 0, 0]); });
  screenEl.addEventListener("contextmenu", (e) => { if (run) e.preventDefault(); });
  screenEl.addEventListener("wheel", (e) => {
    if (!run || e.deltaY === 0) return;
    e.preventDefault();
    page.push([2, cellOf(e), ((e.deltaY < 0 ? 120 : -120) & 0xFFFF) << 16, WHEELED, 0]);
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

  loadStored().then(() => { showFiles(); startEditor(); });
})();
