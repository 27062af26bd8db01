#!/usr/bin/python3
"""The page in headless Chromium against the Linux build (make test-web).

  tools/test-web.py WEBDIR NATIVEBUILD          the tests
  tools/test-web.py --bench WEBDIR NATIVEBUILD  the page's figures

The same key script goes to the page and to the Linux build in tmux: the
screens must agree row for row, and the game file and the team file byte for
byte. Then a CSV round trip through the page's buttons against the command
line, the mouse, touch and focus on the page, a full storage quota, two
tabs on one game, the hosted folder and file://, and no request outside the
page's own origin.
Ends with "N passed, N failed"; non-zero on failure.
"""
import csv
import gzip
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

from selenium import webdriver
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

TITLE_S = 30  # the title's animation alone takes about 10 s
STEP_S = 10
passed, failed = 0, 0


def check(ok, what, detail=""):
    global passed, failed
    if ok:
        passed += 1
        print("ok      " + what)
    else:
        failed += 1
        print("FAILED  " + what + ("\n" + detail if detail else ""))
    return ok


def wait_for(pred, timeout=STEP_S):
    end = time.monotonic() + timeout
    while True:
        v = pred()
        if v or time.monotonic() > end:
            return v
        time.sleep(0.02)


sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
serve_web = __import__("serve-web")

# What the folder to host holds: the page and nothing else.
PAGE_FILES = {"index.html", "page.js", "page.css", "sw.js", "ovsedit.js", "ovsedit.wasm", "ovs437.woff2"}


def serve(root):
    httpd = serve_web.serve(root)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return httpd, "http://127.0.0.1:%d/" % httpd.server_address[1]


def chromium(profile, downloads):
    o = webdriver.ChromeOptions()
    o.binary_location = "/usr/bin/chromium"
    for a in ["--headless=new", "--disable-gpu", "--disable-dev-shm-usage",
              "--disable-background-networking", "--disable-component-update",
              "--disable-sync", "--no-first-run", "--user-data-dir=" + profile,
              "--window-size=1280,900"]:
        o.add_argument(a)
    if os.geteuid() == 0:
        o.add_argument("--no-sandbox")
    o.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    d = webdriver.Chrome(service=Service(executable_path="/usr/bin/chromedriver"), options=o)
    d.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    return d


class Page:
    """The editor in the page: keys through the browser, #screen's text."""

    KEYS = {"Down": Keys.ARROW_DOWN, "Up": Keys.ARROW_UP, "Right": Keys.ARROW_RIGHT,
            "Left": Keys.ARROW_LEFT, "Enter": Keys.ENTER, "Escape": Keys.ESCAPE}

    def __init__(self, driver):
        self.d = driver

    def key(self, k):
        a = ActionChains(self.d)
        if k.startswith("M-"):
            a.key_down(Keys.ALT).send_keys(k[2:]).key_up(Keys.ALT)
        else:
            a.send_keys(self.KEYS.get(k, k))
        a.perform()

    def rows(self):
        t = self.d.execute_script("return document.getElementById('screen').innerText")
        return [r.rstrip().replace("\xa0", " ") for r in t.split("\n")][:25]

    def bg(self, x, y):
        return self.d.execute_script(
            "return document.querySelectorAll('#screen > div')[%d].children[%d].className" % (y - 1, x - 1)).split()[-1]


class Native:
    """The Linux build in an 80 x 25 tmux window."""

    KEYS = {"Down": "Down", "Up": "Up", "Right": "Right", "Left": "Left", "Enter": "Enter", "Escape": "Escape"}

    def __init__(self, program, cwd, name):
        self.name = name
        subprocess.run(["tmux", "-L", name, "-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25",
                        "-c", cwd, "env TERM=xterm-256color LC_ALL=C.UTF-8 ESCDELAY=25 %s; sleep 60" % program],
                       check=True)
        subprocess.run(["tmux", "-L", name, "set", "-g", "escape-time", "0"], check=True)

    def key(self, k):
        if k in self.KEYS or k.startswith("M-"):
            subprocess.run(["tmux", "-L", self.name, "send-keys", self.KEYS.get(k, k)], check=True)
        else:
            subprocess.run(["tmux", "-L", self.name, "send-keys", "-l", k], check=True)

    def rows(self):
        out = subprocess.run(["tmux", "-L", self.name, "capture-pane", "-p"], capture_output=True, text=True).stdout
        rows = [r.rstrip().replace("\xa0", " ") for r in out.split("\n")][:25]
        return rows + [""] * (25 - len(rows))

    def close(self):
        subprocess.run(["tmux", "-L", self.name, "kill-server"], capture_output=True)


def has(t, y, s):
    """Whether row y shows s; with y None, whether any row does."""
    return s in t.rows()[y - 1] if y else row_of(t, s) is not None


def row_of(t, s):
    """The row (from 1) that shows s, found by its text wherever the screen puts it."""
    return next((y for y, r in enumerate(t.rows(), 1) if s in r), None)


# What a screen shows, by the text that tells it: the File menu by its
# Quit item (padded, unlike the hint's "to Quit"), wherever its rows stand.
TITLE, BROWSER, EDITOR, FILE_MENU = (4, "EDITOR"), (2, "Statistics for"), (9, "Team #01, Player #"), (None, " Quit   ")
FAREWELL = (None, "Thank you for using ovsedit.")


def shows(t, what, timeout=STEP_S):
    return wait_for(lambda: has(t, *what), TITLE_S if what == TITLE else timeout)


def gone(t, what):
    return wait_for(lambda: not has(t, *what))


def offers(d, name):
    """Whether the page offers the file as a download."""
    return d.execute_script("return !!document.querySelector('#files a[data-file=\"%s\"]')" % name)


def count(d, name):
    """One of the page's counters for scripts (window.ovs...)."""
    return d.execute_script("return window.%s || 0" % name)


def reported(d, act):
    """Does act (a button or a file given to an input) and waits for the run's report on the page."""
    before = count(d, "ovsReports")
    act()
    wait_for(lambda: count(d, "ovsReports") > before)
    return d.find_element(By.ID, "csv-report").text.strip()


def download_game(d, dl):
    """The game file as the page's Download gives it."""
    d.find_element(By.ID, "download-game").click()
    return downloaded(dl, "ovalstr.exe")


def status(d):
    return d.find_element(By.ID, "status").text


def said(d):
    """What the live region says now."""
    return d.find_element(By.ID, "said").get_attribute("textContent")


def leave(d):
    """The next navigation away from the page asks nothing."""
    d.execute_script("window.ovsLeaving = true")


# The script: (keys, the row and text that shows they were taken, whether
# the whole screen is compared). The rows that change while the program
# waits (the browser's hint line, the editor's clock) are left out.
SCRIPT = [
    ("space", (2, "Statistics for Wombat Downs"), True),
    ("Down Down", None, True),
    ("Enter", (9, "Team #01, Player #03"), True),
    ("g", (15, "New batting skill : "), True),  # the page says it too: see said()
    ("7 .5 Enter", (14, "Batting skill   :  7.5 / 14.9"), True),
    ("Escape", (2, "Statistics for Wombat Downs"), True),
    ("!", FILE_MENU, True),
    ("s", (13, "Old filename: Wombat D"), True),
    ("agree Enter", (17, "Success. Press a key"), True),
    ("x", (2, "Statistics for Wombat Downs"), True),
    ("Right", (2, "Statistics for Amberland"), True),
    ("M-f", FILE_MENU, True),
    ("o", (15, "Filename:"), True),
    ("AGREE Enter", (20, "Success. Press a key"), True),
    ("x", (2, "Statistics for Wombat Downs"), True),
    ("!", FILE_MENU, True),
    ("t", (24, "Press any key to return to main menu:"), True),
    ("x", (2, "Statistics for Wombat Downs"), True),
]
CLOCK_ROWS = {24, 25, 15}


def compared(rows):
    # The player editor's author line cycles its colours while it waits,
    # drawn first at the first step.
    editor = "Team #" in rows[8]
    return [r[:62].rstrip() if editor and i == 19 else r for i, r in enumerate(rows, 1) if i not in CLOCK_ROWS]


def play(t, label):
    """Plays the script on one side; the screens at each step."""
    screens = []
    if not check(shows(t, TITLE), label + ": title"):
        return screens
    last = t.rows()
    for keys, (mark) in [(s[0], s[1]) for s in SCRIPT]:
        for k in keys.split(" "):
            t.key(" " if k == "space" else k)
        if mark:
            ok = wait_for(lambda: has(t, *mark))
        else:
            ok = True  # only colours change; the next step's mark shows it was taken
        if not check(ok, "%s: %s" % (label, keys), "\n".join(t.rows())):
            return screens
        # Settled: the same rows twice in a row.
        wait_for(lambda: compared(t.rows()) == compared(t.rows()) and time.sleep(0.05) is None
                 and compared(t.rows()) == compared(last := t.rows()), 2)
        last = t.rows()
        screens.append((keys, compared(last)))
    return screens


def main():
    bench = sys.argv[1] == "--bench"
    args = sys.argv[2:] if bench else sys.argv[1:]
    global WEBDIR
    webdir, native = os.path.abspath(args[0]), os.path.abspath(args[1])
    WEBDIR = webdir
    tmp = tempfile.mkdtemp(prefix="ovs-web-")
    ndir, wdir, dl = (os.path.join(tmp, n) for n in ("native", "web", "downloads"))
    for p in (ndir, wdir, dl):
        os.makedirs(p)
    subprocess.run([native + "/mkgame", ndir + "/ovalstr.exe"], check=True)
    shutil.copy(ndir + "/ovalstr.exe", wdir + "/ovalstr.exe")
    httpd, origin = serve(webdir)
    d = chromium(os.path.join(tmp, "profile"), dl)
    try:
        if bench:
            return figures(d, origin, webdir, wdir)
        return tests(d, origin, native, ndir, wdir, dl)
    finally:
        d.quit()
        httpd.shutdown()
        shutil.rmtree(tmp, ignore_errors=True)


def open_game(d, origin, path):
    d.get(origin)
    d.find_element(By.ID, "open-game").send_keys(path)
    # The page starts again on the new game.
    return wait_for(lambda: d.execute_script("return document.readyState") == "complete"
                    and has(Page(d), *TITLE), TITLE_S)


def downloaded(dl, name):
    p = os.path.join(dl, name)
    if not wait_for(lambda: os.path.exists(p) and not os.path.exists(p + ".crdownload")):
        return None
    with open(p, "rb") as f:
        data = f.read()
    os.remove(p)
    return data


def tests(d, origin, native, ndir, wdir, dl):
    page = Page(d)
    check(open_game(d, origin, wdir + "/ovalstr.exe"), "the page opens a game from #open-game")
    # The cut font loads, and holds every character code page 437 shows.
    font = d.execute_async_script("""
        const done = arguments[0];
        const cp437 = "\u263A\u2665\u2302\u00C7\u2591\u2592\u2593\u2502\u256C\u2588\u03B1\u221E\u25A0";
        document.fonts.load('16px "ovs-dejavu"', cp437).then(
            (faces) => done(faces.length + " " + document.fonts.check('16px "ovs-dejavu"', cp437)),
            (e) => done("failed: " + e));""")
    check(font == "1 true", "the page's font loads with the glyphs of code page 437", font)
    n = Native(native + "/ovsedit", ndir, "ovs-web-%d" % os.getpid())
    try:
        web_screens = play(page, "page")
        native_screens = play(n, "linux")
        for (k, a), (_, b) in zip(web_screens, native_screens):
            diff = "\n".join("row %d: page %r\n     linux %r" % (i, x, y) for i, (x, y) in enumerate(zip(a, b)) if x != y)
            check(a == b, "screens agree after " + k, diff)
        check(len(web_screens) == len(SCRIPT) == len(native_screens), "both played the whole script")
        page.key("Escape")
        n.key("Escape")
        check(wait_for(lambda: has(page, *FAREWELL)),
              "the page shows the farewell", "\n".join(page.rows()))
        wait_for(lambda: has(n, *FAREWELL))
    finally:
        n.close()
    check(leaving(d) is True, "leaving with changes not downloaded asks first")
    check(d.find_element(By.ID, "unsaved").is_displayed(), "the page shows the changes are not downloaded")
    # The editor has ended: another game still asks first, and No keeps this one.
    d.find_element(By.ID, "open-game").send_keys(wdir + "/ovalstr.exe")
    alert = wait_for(lambda: alert_of(d))
    if check(alert and "not downloaded" in alert.text, "opening another game after the editor ended asks first"):
        alert.dismiss()
    check(d.execute_script("return !!window.ovsEnded") and leaving(d) is True, "and No keeps the changed game")
    game = download_game(d, dl)
    check(wait_for(lambda: not d.find_element(By.ID, "unsaved").is_displayed()), "once downloaded the mark goes")
    with open(ndir + "/ovalstr.exe", "rb") as f:
        check(game is not None and game == f.read(), "the game downloaded is byte for byte the Linux build's")
    team = offers(d, "agree.OVS")
    check(team, "the team file saved is offered as a download")
    d.find_element(By.CSS_SELECTOR, '#files a[data-file="agree.OVS"]').click()
    data = downloaded(dl, "agree.OVS")
    with open(ndir + "/agree.OVS", "rb") as f:
        check(data is not None and data == f.read(), "the team file is byte for byte the Linux build's")
    check(offers(d, "ovalstr.bak"),
          "the safety copy is offered as a download")

    # CSV: export, change a player, dry run, apply; against the command line.
    d.find_element(By.ID, "export-csv").click()
    csv = downloaded(dl, "ovsedit.csv")
    subprocess.run([native + "/ovsedit", "export", "n.csv"], cwd=ndir, check=True)
    with open(ndir + "/n.csv", "rb") as f:
        native_csv = f.read()
    check(csv == native_csv, "the CSV exported is the command line's")
    # The new name's accent decomposed (o and U+0308), which the page composes with the
    # browser's own call and the command line with utf8proc: the same letter.
    changed = (csv or b"").replace(b'"N. Upcott"', b'"N. Upcro\xcc\x88ft"', 1).replace(b",13.0,41.9,", b",12.5,41.9,", 1)
    with open(wdir + "/changed.csv", "wb") as f:
        f.write(changed)
    with open(ndir + "/changed.csv", "wb") as f:
        f.write(changed)
    dry = reported(d, lambda: d.find_element(By.ID, "import-csv").send_keys(wdir + "/changed.csv"))
    want = subprocess.run([native + "/ovsedit", "import", "changed.csv", "--dry-run"], cwd=ndir,
                          capture_output=True, text=True)
    check(dry == (want.stdout + want.stderr).strip() and "Upcr\u00f6ft" in dry, "the dry run lists what the command line lists",
          "page:\n%s\nlinux:\n%s" % (dry, want.stdout + want.stderr))
    check(d.find_element(By.ID, "apply-import").is_displayed(), "a button applies the import")
    reported(d, d.find_element(By.ID, "apply-import").click)
    subprocess.run([native + "/ovsedit", "import", "changed.csv"], cwd=ndir, capture_output=True, check=True)
    game = download_game(d, dl)
    with open(ndir + "/ovalstr.exe", "rb") as f:
        check(game is not None and game == f.read(), "the game after the import is byte for byte the Linux build's")

    # The workbook: the page's export read back by the page as the command
    # line reads it.
    d.find_element(By.ID, "export-xlsx").click()
    book = downloaded(dl, "ovsedit.xlsx")
    check(book is not None and book[:2] == b"PK", "the page exports a workbook")
    for where in (wdir, ndir):
        with open(where + "/book.xlsx", "wb") as f:
            f.write(book or b"")
    dry = reported(d, lambda: d.find_element(By.ID, "import-csv").send_keys(wdir + "/book.xlsx"))
    want = subprocess.run([native + "/ovsedit", "import", "book.xlsx", "--dry-run"], cwd=ndir,
                          capture_output=True, text=True)
    check(dry == (want.stdout + want.stderr).strip() and "0 players changed" in dry,
          "the page reads its workbook as the command line does",
          "page:\n%s\nlinux:\n%s" % (dry, want.stdout + want.stderr))

    # The work survives a reload, and the editor starts again on it.
    d.refresh()
    check(shows(page, TITLE), "after a reload the editor starts on the kept game")
    not_game(d, page, wdir)
    # The history of those changes too, beside the game, as a download.
    check(offers(d, "ovalstr.hst"),
          "after a reload the history is kept and offered as a download")
    d.find_element(By.CSS_SELECTOR, '#files a[data-file="ovalstr.hst"]').click()
    hst = downloaded(dl, "ovalstr.hst")
    with open(ndir + "/ovalstr.hst", "rb") as f:
        native_hst = f.read()
    check(hst is not None and hst[:8] == b"OVSHST1\n" and hst.count(b"OVSR") == native_hst.count(b"OVSR") > 0,
          "the history downloaded holds as many changes as the Linux build recorded")
    mouse(d, page, dl)
    # A team file from the user's disk, for File/Open.
    shutil.copy(ndir + "/agree.OVS", wdir + "/UP.OVS")
    d.find_element(By.ID, "open-team").send_keys(wdir + "/UP.OVS")
    wait_for(lambda: offers(d, "UP.OVS"))
    # And one dropped on the page.
    d.execute_script("""
        const dt = new DataTransfer();
        dt.items.add(new File([new Uint8Array([1, 2, 3])], 'DROP.OVS'));
        document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: dt, bubbles: true, cancelable: true}));""")
    check(wait_for(lambda: offers(d, "DROP.OVS")),
          "a team file dropped on the page is kept beside the game")
    for k in ["!", "o"]:
        page.key(k)
    wait_for(lambda: has(page, 15, "Filename:"))
    page.key("UP")
    page.key("Enter")
    check(wait_for(lambda: has(page, 20, "Success. Press a key")), "a team file uploaded loads with File/Open",
          "\n".join(page.rows()))
    page.key("x")
    shows(page, BROWSER)
    page.key("Escape")
    wait_for(lambda: has(page, *FAREWELL))
    download_game(d, dl)
    check(leaving(d) is False, "leaving with everything downloaded asks nothing")

    disk_error(d, page)
    touch(d, page)
    download_moves(d, page, dl, native)
    full_storage(d, page, dl, wdir)
    two_tabs(d, origin, page)
    two_tabs_asking(d, origin, page)
    own = [origin, full_quota(d, WEBDIR, wdir), offline(d, WEBDIR)]
    hosted(d, origin)

    outside = []
    for entry in d.get_log("performance"):
        m = json.loads(entry["message"])["message"]
        if m["method"] == "Network.requestWillBeSent":
            url = m["params"]["request"]["url"]
            # The browser's own pages (chrome://) are not the page's.
            if url.split(":")[0] in ("http", "https", "ws", "wss", "ftp") and not any(url.startswith(o) for o in own):
                outside.append(url)
    check(not outside, "no request outside the page's own origin", "\n".join(outside))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed or not passed else 0


def not_game(d, page, wdir):
    """A file that is not the game: said at once, and never kept, so a reload starts on the game."""
    with open(wdir + "/notes.txt", "wb") as f:
        f.write(b"Not a game at all.\n" * 100)
    d.execute_script("window.ovsSamePage = true")
    d.find_element(By.ID, "open-game").send_keys(wdir + "/notes.txt")
    check(wait_for(lambda: count(d, "ovsNotGame") > 0) and "notes.txt was not opened" in status(d)
          and "holds no player table: it is not the game's own ovalstr.exe." in status(d),
          "a file that is not the game is said so at once, in the program's words", status(d))
    check(d.execute_script("return !!window.ovsSamePage") and has(page, *TITLE),
          "and the editor goes on with the game it had")
    d.refresh()
    check(shows(page, TITLE) and not status(d),
          "after a reload the editor starts on the game, not on that file", status(d))


def names(game, native):
    """The players' names in the order the game file holds them (the command line's export)."""
    work = tempfile.mkdtemp(prefix="ovs-names-")
    try:
        with open(work + "/ovalstr.exe", "wb") as f:
            f.write(game or b"")
        out = subprocess.run([native + "/ovsedit", "export", "-"], cwd=work, capture_output=True, text=True).stdout
        return [row[5] for row in csv.reader(out.splitlines()[1:])]
    finally:
        shutil.rmtree(work, ignore_errors=True)


def download_moves(d, page, dl, native):
    """Players moved in the team browser and not yet written are in the game Download gives."""
    shows(page, BROWSER)
    before = names(download_game(d, dl), native)
    for k in ["space", "Down"]:
        page.key(" " if k == "space" else k)
    wait_for(lambda: "Moving player" in page.rows()[23])
    after = names(download_game(d, dl), native)
    check(len(before) == 128 and after[:2] == before[1::-1] and after[2:] == before[2:],
          "a player moved, not yet written, is in the game downloaded", "%s\n%s" % (before[:3], after[:3]))
    check(d.find_element(By.ID, "unsaved").is_displayed() is False, "and the page knows it is downloaded")
    page.key(" ")
    wait_for(lambda: "Moving player" not in page.rows()[23])


def disk_error(d, page):
    """A change the disk refuses: the write-phase report, then Start again."""
    d.find_element(By.ID, "start-again").click()
    shows(page, TITLE)
    # Where the journal goes a directory stands: no change can be written.
    d.execute_script("window.ovsModule().FS.mkdir('/game/ovalstr.jnl')")
    for k in [" ", "Enter"]:
        page.key(k)
    wait_for(lambda: has(page, 9, "Team #01, Player #01"))
    for k in ["g", "7", "Enter"]:
        page.key(k)
    check(wait_for(lambda: any("An error has occurred during disk access" in r for r in page.rows())),
          "a change the disk refuses gives the disk error report",
          "\n".join(page.rows()))
    check(d.find_element(By.ID, "start-again").is_displayed(), "and a way to start again")
    d.find_element(By.ID, "start-again").click()
    check(shows(page, TITLE), "the editor starts again")


def alert_of(d):
    try:
        return d.switch_to.alert
    except Exception:
        return None


def active(d):
    return d.execute_script("return document.activeElement && document.activeElement.id")


def focus(d, page, dl):
    """A page's button used, the keys are the editor's again; Tab leaves the screen."""
    d.find_element(By.ID, "export-csv").click()
    check(wait_for(lambda: active(d) == "screen"), "after a button the focus is back on the screen")
    bar = lambda: [page.bg(2, y) for y in range(17, 25)]
    before = bar()
    page.key("Down")
    check(wait_for(lambda: bar() != before), "and the keys reach the editor", "\n".join(page.rows()))
    bgs = [page.bg(2, y) for y in range(17, 24)]
    lit = 17 + next(i for i, b in enumerate(bgs) if bgs.count(b) == 1)
    check(said(d) == " ".join(page.rows()[lit - 1].split()), "the bar's player is said, and only that",
          "%r\n%r" % (said(d), page.rows()[lit - 1]))
    page.key("Up")
    wait_for(lambda: bar() == before)
    ActionChains(d).send_keys(Keys.TAB).perform()
    check(wait_for(lambda: active(d) not in ("screen", "keys") and bar() == before),
          "Tab leaves the screen for the page's controls", str(active(d)))
    ring = d.execute_script("return getComputedStyle(document.activeElement.closest('label') || "
                            "document.activeElement).outlineStyle")
    check(ring not in ("none", ""), "a focused control shows a ring", ring)
    ActionChains(d).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
    check(wait_for(lambda: active(d) == "screen"), "Shift+Tab comes back to the screen", str(active(d)))
    downloaded(dl, "ovsedit.csv")


def tap(d, x, y):
    """A finger on cell (x, y) of #screen, from 1."""
    r = d.execute_script("const r = document.getElementById('screen').getBoundingClientRect();"
                         "return [r.left, r.top, r.width, r.height];")
    px, py = r[0] + (x - 0.5) * r[2] / 80, r[1] + (y - 0.5) * r[3] / 25
    d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": px, "y": py}]})
    d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


def touch(d, page):
    """A touch device: a tap focuses the keys' input; on-screen keys for what it lacks."""
    shows(page, TITLE)
    d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    tap(d, 40, 12)
    check(wait_for(lambda: active(d) == "keys"), "a tap gives the keys' input the focus (the on-screen keyboard)",
          str(active(d)))
    check(d.find_element(By.ID, "touch-keys").is_displayed(), "and shows the on-screen keys")
    shows(page, BROWSER)
    touch_key = lambda label: d.execute_script(
        "[...document.querySelectorAll('#touch-keys button')].find((b) => b.textContent === arguments[0]).click()", label)
    touch_key("Return")
    check(shows(page, EDITOR), "the on-screen Return edits the player",
          "\n".join(page.rows()))
    # What an on-screen keyboard types comes as the input's text.
    d.execute_script("const k = document.getElementById('keys'); k.value = 'g';"
                     "k.dispatchEvent(new InputEvent('input', {data: 'g', inputType: 'insertText'}));")
    check(wait_for(lambda: has(page, 15, "New batting skill : ")), "text typed on the on-screen keyboard reaches the editor")
    check("New batting skill" in said(d),
          "the dialog's question is said to a screen reader")
    question = said(d)
    d.execute_script("const k = document.getElementById('keys'); k.value = '9';"
                     "k.dispatchEvent(new InputEvent('input', {data: '9', inputType: 'insertText'}));")
    wait_for(lambda: has(page, 15, "New batting skill : 9"))
    check(said(d) == question,
          "what is typed into it is not said again", said(d))
    touch_key("Return")
    check(wait_for(lambda: not has(page, 15, "New batting skill")), "the on-screen Return ends the dialog")
    touch_key("Esc")
    check(shows(page, BROWSER), "and the player editor")
    touch_key("Alt+F")
    check(shows(page, FILE_MENU), "the on-screen Alt+F opens the File menu")
    touch_key("Esc")
    gone(page, FILE_MENU)
    sizes(d)
    d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})


def sizes(d):
    """The screen fitted to the viewport: a phone's, and common windows' without scrollbars."""
    fits = """const s = document.getElementById('screen').getBoundingClientRect(), e = document.documentElement;
        return [s.right, e.clientWidth, e.scrollWidth, e.scrollHeight, e.clientHeight, window.innerWidth];"""
    for w, h, mobile in [(390, 844, True), (1366, 768, False), (1536, 730, False), (1280, 577, False), (800, 600, False)]:
        d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                          {"width": w, "height": h, "deviceScaleFactor": 3 if mobile else 1, "mobile": mobile})
        ok = wait_for(lambda: (lambda r: r[0] <= r[1] + 0.5 and r[2] <= r[1] and (mobile or r[3] <= r[4]))(
            d.execute_script(fits)), 3)
        check(ok, "%d x %d: the screen fits%s" % (w, h, "" if mobile else ", no scrollbars"),
              str(d.execute_script(fits)))
    d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    zoom(d)


def zoom(d):
    """The browser's zoom enlarges the screen. At 125 % the window's device pixels stay as they
    were and its CSS pixels are 1/1.25 of them: the screen is then 1.25 times what fits those
    CSS pixels unzoomed (give or take the whole pixels of its font)."""
    width = lambda: d.execute_script("return document.getElementById('screen').getBoundingClientRect().width")
    metrics = lambda w, h, ratio: d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                                    {"width": w, "height": h, "deviceScaleFactor": ratio, "mobile": False})
    settled = lambda w: wait_for(lambda: d.execute_script("return window.innerWidth") == w
                                 and (time.sleep(0.4) or True) and width(), 3)
    base = settled(1280)
    metrics(1024, 720, 1)
    small = settled(1024)
    d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    settled(1280)
    metrics(1024, 720, 1.25)
    zoomed = settled(1024)
    check(small and zoomed and 1.15 * small <= zoomed <= 1.35 * small,
          "at 125 %% zoom the screen is that much larger (%s px, unzoomed %s px)" % (zoomed, small),
          str(d.execute_script("return [devicePixelRatio, innerWidth, window.ovsZoom(), document.getElementById('screen').style.fontSize]")))
    d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    check(wait_for(lambda: abs(width() - base) < 1, 3), "and back at 100 % as it was", "%s %s" % (width(), base))


def full_storage(d, page, dl, wdir):
    """Storage that refuses a change: reported on the page, and downloadable."""
    # The browser's storage refusing each write from now on (what a full
    # quota does to a running page; the real quota is filled below).
    before = d.execute_script("""
        window.ovsPut = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function (...a) { const r = window.ovsPut.apply(this, a); this.transaction.abort(); return r; };
        return window.ovsStorageErrors || 0""")
    page.key("Enter")
    shows(page, EDITOR)
    for k in ["g", "3", "Enter"]:
        page.key(k)
    check(wait_for(lambda: d.execute_script("return window.ovsStorageErrors || 0") > before
                   and "storage refused to keep" in status(d)),
          "a change the storage refuses is reported on the page", status(d))
    page.key("Escape")
    shows(page, BROWSER)
    game = download_game(d, dl)
    held = d.execute_script("return Array.from(window.ovsModule().FS.readFile('/game/ovalstr.exe'))")
    check(game is not None and list(game) == held, "and Download gives what the editor holds")
    d.execute_script("IDBObjectStore.prototype.put = window.ovsPut")


def full_quota(d, webdir, wdir):
    """A quota too small for the game (CDP's override, on an origin of its own)."""
    httpd, origin = serve(webdir)
    try:
        d.execute_cdp_cmd("Storage.overrideQuotaForOrigin", {"origin": origin.rstrip("/"), "quotaSize": 1})
        leave(d)
        d.get(origin)
        wait_for(lambda: d.execute_script("return document.readyState") == "complete")
        d.find_element(By.ID, "open-game").send_keys(wdir + "/ovalstr.exe")
        check(wait_for(lambda: count(d, "ovsOpenRefused") > 0),
              "a game the full quota refuses is not opened, and the page says so", status(d))
        check("QuotaExceededError" in status(d), "naming the quota", status(d))
    finally:
        httpd.shutdown()
    return origin


def two_tabs(d, origin, page):
    """A second tab on the same game asks; taking over waits for the first."""
    first = d.current_window_handle
    d.switch_to.new_window("tab")
    d.get(origin)
    check(wait_for(lambda: d.find_element(By.ID, "other-tab").is_displayed()
                   and any("open in another tab" in r for r in page.rows())),
          "a second tab says the game is open in another tab", "\n".join(page.rows()))
    d.find_element(By.ID, "read-only").click()
    check(shows(page, TITLE) and "Read-only" in status(d),
          "it opens the game read-only")
    d.switch_to.new_window("tab")
    d.get(origin)
    wait_for(lambda: d.find_element(By.ID, "other-tab").is_displayed())
    d.find_element(By.ID, "take-over").click()
    check(shows(page, TITLE) and not status(d),
          "or takes it over")
    d.switch_to.window(first)
    check(d.execute_script("return !!window.ovsGaveUp"), "and the first tab lets go, saying so",
          status(d))
    for h in d.window_handles:
        if h != first:
            d.switch_to.window(h)
            leave(d)
            d.close()
    d.switch_to.window(first)


def two_tabs_asking(d, origin, page):
    """The same without Web Locks: the tabs ask each other on a BroadcastChannel."""
    first = d.current_window_handle
    tabs = []
    for _ in range(2):
        d.switch_to.new_window("tab")
        tabs.append(d.current_window_handle)
        d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": "delete Navigator.prototype.locks;"})
        d.get(origin)
        # The first holds the game once its question went unanswered.
        if len(tabs) == 1:
            shows(page, TITLE)
    check(wait_for(lambda: d.find_element(By.ID, "other-tab").is_displayed()),
          "without Web Locks a second tab still says the game is open in another tab")
    d.find_element(By.ID, "take-over").click()
    check(shows(page, TITLE), "and takes it over")
    d.switch_to.window(tabs[0])
    check(d.execute_script("return !!window.ovsGaveUp && !navigator.locks"), "once the first has let go")
    for h in tabs:
        d.switch_to.window(h)
        leave(d)
        d.close()
    d.switch_to.window(first)


def offline(d, webdir):
    """Loaded once, the page reloads with its server gone (the service worker)."""
    httpd, origin = serve(webdir)
    page = Page(d)
    leave(d)
    d.get(origin)
    ready = wait_for(lambda: d.execute_script("return !!(navigator.serviceWorker && navigator.serviceWorker.controller)"))
    httpd.shutdown()
    httpd.server_close()
    leave(d)
    d.refresh()

    def shown():
        try:
            return any("Open your game file" in r for r in page.rows())
        except Exception:  # the browser's own error page: no #screen
            return False
    check(ready and wait_for(shown), "offline, the page reloads from its service worker")
    return origin


def hosted(d, origin):
    """The folder to host: the page's files alone, served compressed, no listings; file://."""
    webdir = WEBDIR
    check(set(os.listdir(webdir)) == PAGE_FILES, "the built folder holds only the page's files",
          " ".join(sorted(os.listdir(webdir))))
    req = urllib.request.Request(origin + "ovsedit.wasm", headers={"Accept-Encoding": "gzip"})
    with urllib.request.urlopen(req) as r:
        check(r.headers.get("Content-Encoding") == "gzip" and gzip.decompress(r.read()) == open(webdir + "/ovsedit.wasm", "rb").read(),
              "the server compresses")
    for path in ["cmake/", "cmake/CMakeCache.txt", "deps/", "%2e%2e/Makefile", "..%2fMakefile", ".hidden"]:
        try:
            with urllib.request.urlopen(origin + path) as r:
                code = r.status
        except urllib.error.HTTPError as e:
            code = e.code
        check(code == 404, "the server lists nothing and serves nothing else: /" + path, str(code))
    page = Page(d)
    leave(d)
    d.get("file://" + webdir + "/index.html")
    # Chromium refuses the program to a page opened from a file.
    check(wait_for(lambda: any("Serve this folder" in r for r in page.rows())),
          "from file:// the page says how to serve it", "\n".join(page.rows()))


def leaving(d):
    """Whether leaving the page now would ask first."""
    return d.execute_script("""
        const e = new Event('beforeunload', {cancelable: true});
        window.dispatchEvent(e); return e.defaultPrevented;""")


def click(d, x, y, double=False):
    """A click on cell (x, y) of #screen, from 1."""
    el = d.find_element(By.ID, "screen")
    r = d.execute_script("const r = arguments[0].getBoundingClientRect(); return [r.width, r.height];", el)
    cw, ch = r[0] / 80, r[1] / 25
    a = ActionChains(d).move_to_element_with_offset(el, int((x - 0.5) * cw - r[0] / 2), int((y - 0.5) * ch - r[1] / 2))
    (a.double_click() if double else a.click()).perform()


def mouse(d, page, dl):
    click(d, 40, 12)
    check(shows(page, BROWSER), "a click on the title is any key")
    top = page.bg(2, 17)
    click(d, 10, 20)
    check(wait_for(lambda: page.bg(2, 20) == top and page.bg(2, 17) != top),
          "a click on a player's row moves the bar there")
    el = d.find_element(By.ID, "screen")
    # A trackpad's twelve 2 px steps, then what makes up one line's height:
    # one row in all.
    d.execute_script("""const el = arguments[0], line = el.getBoundingClientRect().height / 25;
        const wheel = (dy) => el.dispatchEvent(new WheelEvent('wheel',
            {deltaY: dy, bubbles: true, cancelable: true, clientX: 10, clientY: 10}));
        for (let i = 0; i < 12; ++i) wheel(2);
        wheel(line - 24);""", el)
    check(wait_for(lambda: page.bg(2, 21) == top and page.bg(2, 20) != top), "the wheel moves the bar")
    check(page.bg(2, 22) != top, "by a row for a line's height, not a row a step")
    click(d, 10, 21, double=True)
    check(wait_for(lambda: has(page, 9, "Team #01, Player #05")), "a double click edits that player", "\n".join(page.rows()))
    page.key("Escape")
    shows(page, BROWSER)
    focus(d, page, dl)
    click(d, 3, 1)
    check(shows(page, FILE_MENU), "a click on File opens its menu", "\n".join(page.rows()))
    click(d, 60, 22)
    check(gone(page, FILE_MENU), "a click outside the menu closes it")


# Everything the page loads, as a server that compresses would send it.
LOADED_FILES = ("index.html", "page.css", "page.js", "ovsedit.js", "ovsedit.wasm", "ovs437.woff2")


def gzipped(webdir, names):
    size = 0
    for name in names:
        with open(os.path.join(webdir, name), "rb") as f:
            size += len(gzip.compress(f.read(), 9))
    return size


def browser_cpu(d):
    """The CPU seconds of every process of the browser (chromedriver's children), from /proc."""
    tick = os.sysconf("SC_CLK_TCK")
    children = {}
    for pid in os.listdir("/proc"):
        try:
            with open("/proc/%s/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        if pid.isdigit():
            children.setdefault(int(fields[1]), []).append((int(pid), int(fields[11]) + int(fields[12])))
    total, todo = 0, [d.service.process.pid]
    while todo:
        for pid, ticks in children.get(todo.pop(), []):
            total += ticks
            todo.append(pid)
    return total / tick


def figures(d, origin, webdir, wdir):
    size = gzipped(webdir, ("ovsedit.wasm", "ovsedit.js"))
    whole = gzipped(webdir, LOADED_FILES)
    font = os.path.getsize(os.path.join(webdir, "ovs437.woff2"))
    print("ovsedit.wasm + ovsedit.js gzipped: %d KB (at most 400)" % (size // 1024))
    print("the whole page gzipped (program, page, font of %d KB): %d KB (at most 450)"
          % (font // 1024, whole // 1024))
    open_game(d, origin, wdir + "/ovalstr.exe")
    loads = []
    for _ in range(5):
        d.refresh()
        wait_for(lambda: d.execute_script("return window.ovsFrames || 0") > 0, TITLE_S)
        loads.append(d.execute_script("""
            const n = performance.getEntriesByType('navigation')[0];
            return window.ovsFirstFrame - n.startTime;"""))
    print("load to the title's first frame: %.0f ms median (under 1000)" % statistics.median(loads))
    page = Page(d)
    shows(page, TITLE)
    page.key(" ")
    shows(page, BROWSER)
    times = d.execute_async_script("""
        const done = arguments[0], out = [];
        const keyOf = (i) => new KeyboardEvent('keydown', {key: i % 2 ? 'ArrowUp' : 'ArrowDown',
            keyCode: i % 2 ? 38 : 40, bubbles: true, cancelable: true});
        let i = 0;
        function one() {
          if (i === 200) return done(out);
          const before = window.ovsFrames, t0 = performance.now();
          document.body.dispatchEvent(keyOf(i++));
          (function seen() {
            if (window.ovsFrames !== before) { out.push(performance.now() - t0); setTimeout(one, 0); }
            else setTimeout(seen, 0);
          })();
        }
        one();""")
    print("navigation key to the changed screen: %.2f ms median, %.2f ms worst (within 16)"
          % (statistics.median(times), max(times)))
    cpu = d.execute_cdp_cmd("Performance.enable", {}) or None
    def task():
        m = d.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
        return {x["name"]: x["value"] for x in m}["TaskDuration"]
    def idle(what, seconds):
        t0, c0, w0 = task(), browser_cpu(d), time.monotonic()
        time.sleep(seconds)
        t1, c1, w1 = task(), browser_cpu(d), time.monotonic()
        print("idle on %s: %.2f%% of one core, the whole browser %.2f%% (aim: within 1.5)"
              % (what, 100 * (t1 - t0) / (w1 - w0), 100 * (c1 - c0) / (w1 - w0)))
    idle("the browser screen", 5)
    # The player editor's author line changes colours while it waits: the
    # page draws those cells alone.
    page.key("Enter")
    wait_for(lambda: has(page, 9, "Team #"))
    time.sleep(1)
    idle("the player editor, 10 s", 10)
    page.key("g")
    wait_for(lambda: has(page, 15, "New batting skill"))
    idle("a dialog, 10 s", 10)
    return 0 if size <= 400 * 1024 and whole <= 450 * 1024 else 1


if __name__ == "__main__":
    sys.exit(main())
