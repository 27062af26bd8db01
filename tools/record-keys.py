#!/usr/bin/env python3
"""Records the bytes real terminal emulators send for the keys ovsedit uses.

Starts each emulator under its own Xvfb display with a small recorder in
raw mode inside it (keypad mode on, as the editor keeps it), presses every
key with xdotool (real X key events) and writes one row per terminal and
key: the bytes that arrived and the PC key codes they must decode to.
It also probes, in each emulator, the window-size request (CSI 8;25;80 t),
the "send Escape with Alt" mode (CSI ? 1036 h) and how long a lone Escape
takes to arrive. With mouse reports switched on as the editor does
(CSI ? 1000 h, CSI ? 1006 h) it clicks, double-clicks and turns the wheel
on known cells with xdotool and records the reports.

    tools/record-keys.py            # writes the files below (Xvfb on :92)
    tools/record-keys.py --only st  # one terminal, printed, nothing written
    tools/record-keys.py --mouse    # the mouse alone: writes recorded_mouse.tsv

Outputs: tests/console/data/recorded_keys.tsv and recorded_mouse.tsv (read
by the decoder tests) and tests/console/data/recorded_terminals.tsv (what
the user guide's terminal table says). Needs: xvfb xterm rxvt-unicode stterm tmux screen
xfce4-terminal lxterminal kitty alacritty mlterm zutty fonts-dejavu-core xdotool
x11-xserver-utils kbd (tools/deps.sh record installs them). The Linux
console's rows are derived from the kernel keymap, not recorded (see
linux_rows).
"""

import argparse
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import tty
import fcntl

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "tests", "console", "data")
SENTINEL = 0x1D  # Ctrl+], pressed after every key to mark where its bytes end

ALT_SCAN = {}
for row, first in (("qwertyuiop", 16), ("asdfghjkl", 30), ("zxcvbnm", 44)):
    for i, ch in enumerate(row):
        ALT_SCAN[ch] = first + i


def ext(scan):
    return [0, scan]


def char(c):
    return list(c.encode("cp437"))


# (name, what xdotool presses, NumLock wanted or None, expected codes).
# Keypad keys go by keycode so that the NumLock state alone picks the keysym.
KEYS = [
    ("Up", "Up", None, ext(72)), ("Down", "Down", None, ext(80)),
    ("Left", "Left", None, ext(75)), ("Right", "Right", None, ext(77)),
    ("Home", "Home", None, ext(71)), ("End", "End", None, ext(79)),
    ("PgUp", "Prior", None, ext(73)), ("PgDn", "Next", None, ext(81)),
    ("Ins", "Insert", None, ext(82)), ("Del", "Delete", None, ext(83)),
] + [("F%d" % n, "F%d" % n, None, ext(58 + n)) for n in range(1, 11)] + [
    ("KP Enter", "104", True, [13]),
] + [("KP %d (NumLock on)" % d, str(k), True, char(str(d)))
     for d, k in ((0, 90), (1, 87), (2, 88), (3, 89), (4, 83), (5, 84), (6, 85), (7, 79), (8, 80), (9, 81))] + [
    ("KP . (NumLock on)", "91", True, char(".")),
    ("KP 7 Home (NumLock off)", "79", False, ext(71)), ("KP 8 Up (NumLock off)", "80", False, ext(72)),
    ("KP 9 PgUp (NumLock off)", "81", False, ext(73)), ("KP 4 Left (NumLock off)", "83", False, ext(75)),
    ("KP 6 Right (NumLock off)", "85", False, ext(77)), ("KP 1 End (NumLock off)", "87", False, ext(79)),
    ("KP 2 Down (NumLock off)", "88", False, ext(80)), ("KP 3 PgDn (NumLock off)", "89", False, ext(81)),
    ("KP 0 Ins (NumLock off)", "90", False, ext(82)), ("KP . Del (NumLock off)", "91", False, ext(83)),
    ("KP 5 (NumLock off)", "84", False, []),
    ("KP Enter (NumLock off)", "104", False, [13]),
    ("Backspace", "BackSpace", None, [8]), ("Tab", "Tab", None, [9]),
    ("Enter", "Return", None, [13]), ("Escape", "Escape", None, [27]),
    ("Space", "space", None, [32]), ("a", "a", None, char("a")), ("A", "shift+a", None, char("A")),
    ("H", "shift+h", None, char("H")), ("!", "shift+1", None, char("!")), ("#", "shift+3", None, char("#")),
] + [(c, x, None, char(c)) for c, x in (
    ("1", "1"), ("2", "2"), ("[", "bracketleft"), ("]", "bracketright"), (";", "semicolon"),
    (",", "comma"), (".", "period"), ("<", "shift+comma"), (">", "shift+period"),
    ("{", "shift+bracketleft"), ("}", "shift+bracketright"))
] + [("Alt+" + c.upper(), "alt+" + c, None, ext(ALT_SCAN[c])) for c in "fhqaozmx"] + [
    ("é", "eacute", None, char("é")), ("ü", "udiaeresis", None, char("ü")),
    ("ß", "ssharp", None, char("ß")), ("Ä", "shift+adiaeresis", None, char("Ä")),
]

# (name, the cell aimed at (column, row), xdotool's mouse action there,
# the events the reports must decode to). The buttons are X's: 1 left,
# 2 middle, 3 right, 4 and 5 the wheel.
def press(x, y, b=1):
    return "press %d %d %d" % (x, y, b)


def release(x, y, b=1):
    return "release %d %d %d" % (x, y, b)


MOUSE = [
    ("click", (10, 5), ["click", "1"], [press(10, 5), release(10, 5)]),
    ("middle click", (20, 8), ["click", "2"], [press(20, 8, 2), release(20, 8, 2)]),
    ("right click", (30, 12), ["click", "3"], [press(30, 12, 3), release(30, 12, 3)]),
    ("double click", (5, 17), ["click", "--repeat", "2", "--delay", "80", "1"],
     [press(5, 17), release(5, 17), press(5, 17), release(5, 17)]),
    ("wheel up", (40, 20), ["click", "4"], ["wheel-up 40 20"]),
    ("wheel down", (40, 20), ["click", "5"], ["wheel-down 40 20"]),
    # Row 24 is tmux's status line while it is on.
    ("click in the last column", (80, 23), ["click", "1"], [press(80, 23), release(80, 23)]),
    ("Shift+click", (10, 5), ["keydown", "shift", "click", "1", "keyup", "shift"], []),
]
MOUSE_TERMINALS = ("xterm", "urxvt", "st", "tmux in xterm", "screen in xterm")
MOUSE_ON = b"\x1b[?1000h\x1b[?1006h"
MOUSE_OFF = b"\x1b[?1006l\x1b[?1000l"

RESIZE = b"\x1b[8;25;80t"
RESTORE = b"\x1b[8;24;80t"
# As the editor does: the old setting saved first and restored at the end.
META_ESC_ON = b"\x1b[?1036s\x1b[?1036h"
META_ESC_OFF = b"\x1b[?1036r"


# --- the recorder, run inside the terminal -----------------------------------

def recorder(log_path, fifo_path):
    """Logs every byte the terminal sends with its arrival time; obeys the
    driver's commands from the FIFO: w HEX (write to the terminal), s (log
    the window size), q (quit)."""
    fd = sys.stdin.fileno()
    old = termios.tcgetattr(fd)
    log = open(log_path, "a", buffering=1)
    ctl = os.open(fifo_path, os.O_RDWR | os.O_NONBLOCK)
    out = sys.stdout.buffer
    smkx = subprocess.run(["tput", "smkx"], capture_output=True).stdout
    rmkx = subprocess.run(["tput", "rmkx"], capture_output=True).stdout
    try:
        tty.setraw(fd)
        out.write(smkx)  # keypad mode, on for the whole of the editor's run
        out.write(b"recording keys; the driver presses them\r\n")
        out.flush()
        log.write("R %s\n" % os.environ.get("TERM", ""))
        pending = b""
        while True:
            ready, _, _ = select.select([fd, ctl], [], [])
            if fd in ready:
                data = os.read(fd, 256)
                log.write("K %.6f %s\n" % (time.monotonic(), data.hex()))
            if ctl in ready:
                pending += os.read(ctl, 4096)
                while b"\n" in pending:
                    line, pending = pending.split(b"\n", 1)
                    cmd = line.decode().split()
                    if not cmd:
                        continue
                    if cmd[0] == "q":
                        return
                    if cmd[0] == "w":
                        out.write(bytes.fromhex(cmd[1]))
                        out.flush()
                    if cmd[0] == "s":
                        rows, cols = struct.unpack("hhhh", fcntl.ioctl(fd, termios.TIOCGWINSZ, b"\0" * 8))[:2]
                        log.write("S %.6f %d %d\n" % (time.monotonic(), rows, cols))
    finally:
        out.write(rmkx)
        out.flush()
        termios.tcsetattr(fd, termios.TCSAFLUSH, old)


# --- the driver ----------------------------------------------------------------

class Session:
    """One emulator with the recorder running in it."""

    def __init__(self, display, tmp, name):
        self.env = dict(os.environ, DISPLAY=display, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.env.pop("TMUX", None)
        self.env.pop("STY", None)
        self.log_path = os.path.join(tmp, name + ".log")
        self.fifo_path = os.path.join(tmp, name + ".fifo")
        open(self.log_path, "w").close()
        os.mkfifo(self.fifo_path)
        self.ctl = os.open(self.fifo_path, os.O_RDWR | os.O_NONBLOCK)
        self.read_pos = 0
        self.proc = None
        self.window = None
        self.kept = False  # the last key pressed opened the terminal's own menu or help

    def recorder_cmd(self):
        return [sys.executable, os.path.abspath(__file__), "--recorder", self.log_path, self.fifo_path]

    def start(self, argv, title):
        self.proc = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)
        if not self.wait(lambda ev: ev[0] == "R", 15):
            raise RuntimeError("the recorder did not start in " + title)
        found = self.x(["xdotool", "search", "--sync", "--name", "^%s$" % title]).split()
        self.window = found[0]
        self.x(["xdotool", "windowfocus", "--sync", self.window])
        self.x(["xdotool", "mousemove", "--window", self.window, "20", "20"])

    def x(self, argv):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=20).stdout

    def events(self):
        with open(self.log_path) as f:
            f.seek(self.read_pos)
            text = f.read()
        lines = text.split("\n")
        done = "\n".join(lines[:-1])
        self.read_pos += len(done.encode()) + (1 if len(lines) > 1 else 0)
        return [ln.split() for ln in lines[:-1] if ln]

    def wait(self, pred, timeout):
        """Collects events until one satisfies pred; returns them (or None)."""
        got = []
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            for ev in self.events():
                got.append(ev)
                if pred(ev):
                    return got
            time.sleep(0.005)
        return None

    def send(self, line):
        os.write(self.ctl, (line + "\n").encode())

    def size(self):
        self.send("s")
        evs = self.wait(lambda ev: ev[0] == "S", 5)
        ev = [e for e in evs if e[0] == "S"][-1]
        return int(ev[2]), int(ev[3])

    def write(self, data):
        self.send("w " + data.hex())

    def request_size(self, data, rows, timeout=2.0):
        """Writes a window-size request; the size once it has become `rows`
        rows, or what it is when the wait has run out."""
        self.write(data)
        end = time.monotonic() + timeout
        while True:
            got = self.size()
            if got[0] == rows or time.monotonic() >= end:
                return got
            time.sleep(0.05)

    def numlock(self, on):
        state = "Num Lock:    on" in self.x(["xset", "q"])
        if state != on:
            self.x(["xdotool", "key", "Num_Lock"])
            end = time.monotonic() + 2
            while ("Num Lock:    on" in self.x(["xset", "q"])) != on and time.monotonic() < end:
                time.sleep(0.01)

    def press(self, keys, first_wait=1.5):
        """Presses keys, then the sentinel; the bytes that came in between
        and how long the first of them took (None when none came)."""
        self.events()  # drop anything left over
        self.kept = False
        t0 = time.monotonic()
        self.x(["xdotool", "key", "--clearmodifiers", keys])
        got = self.wait(lambda ev: ev[0] == "K", first_wait) or []
        latency = float(got[0][1]) - t0 if got else None
        self.x(["xdotool", "key", "ctrl+bracketright"])
        rest = self.wait(lambda ev: ev[0] == "K" and ("%02x" % SENTINEL) in
                         [ev[2][i:i + 2] for i in range(0, len(ev[2]), 2)], 5)
        if rest is None:
            # A menu or dialog of the terminal's own took the key (VTE's F1,
            # F10, Alt+letters) and the sentinel after it: Escape closes it.
            self.x(["xdotool", "key", "Escape"])
            time.sleep(0.5)
            self.x(["xdotool", "windowfocus", "--sync", self.window])
            self.events()
            self.x(["xdotool", "key", "ctrl+bracketright"])
            if self.wait(lambda ev: ev[0] == "K" and ("%02x" % SENTINEL) in
                         [ev[2][i:i + 2] for i in range(0, len(ev[2]), 2)], 5) is None:
                raise RuntimeError("the sentinel did not arrive after " + keys)
            self.kept = True
            return b"", None
        data = b"".join(bytes.fromhex(ev[2]) for ev in got + rest if ev[0] == "K")
        cut = data.rindex(SENTINEL)
        return data[:cut], latency

    def act(self, argv):
        """Runs an xdotool mouse action, then the sentinel key; the bytes
        that came in between."""
        self.events()
        self.x(["xdotool", *argv])
        self.x(["xdotool", "key", "ctrl+bracketright"])
        rest = self.wait(lambda ev: ev[0] == "K" and ("%02x" % SENTINEL) in
                         [ev[2][i:i + 2] for i in range(0, len(ev[2]), 2)], 5)
        if rest is None:
            raise RuntimeError("the sentinel did not arrive after " + " ".join(argv))
        data = b"".join(bytes.fromhex(ev[2]) for ev in rest if ev[0] == "K")
        return data[:data.rindex(SENTINEL)]

    def cell_at(self, col, row, rows=24, cols=80):
        """The pixel (in the window) at the middle of a cell: the window's
        size shared out over the cells (its thin border is not worth more)."""
        geo = self.x(["xdotool", "getwindowgeometry", self.window])
        m = re.search(r"Geometry: (\d+)x(\d+)", geo)
        w, h = int(m.group(1)), int(m.group(2))
        return str(int((col - 0.5) * w / cols)), str(int((row - 0.5) * h / rows))

    def stop(self):
        self.send("q")
        if self.proc:
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGTERM)
                self.proc.wait(5)
        os.close(self.ctl)


def terminals(tmp):
    """name, argv to start it (80 x 24, titled) from its title and the
    recorder's command, what the editor writes to it at start, and whether
    all keys are recorded (or only the probes, for a setting's effect)."""
    geo = ["-geometry", "80x24"]
    sock = os.path.join(tmp, "tmux.sock")

    def xterm(*extra):
        return lambda t, rec: ["xterm", *extra, "-T", t, *geo, "-e", *rec]

    def in_xterm(inner, *extra):
        return lambda t, rec: ["xterm", *extra, "-T", t, *geo, "-e", *inner(rec)]

    def conf(name, text):
        path = os.path.join(tmp, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def tmux(config):
        return lambda rec: ["tmux", "-S", sock, "-f", config, "new-session", "-s", "keys", " ".join(rec)]

    def screen(config):
        return lambda rec: ["screen", "-c", config, "-S", "keysrec-%d" % os.getpid(), *rec]

    return [
        ("xterm", xterm(), b"", True),
        ("xterm metaSendsEscape", xterm("-xrm", "*metaSendsEscape: true"), b"", True),
        ("xterm CSI?1036h", xterm(), META_ESC_ON, True),
        ("xterm allowWindowOps", xterm("-xrm", "*allowWindowOps: true"), b"", False),
        # Without its scroll bar, so that the cells fill the window.
        ("urxvt", lambda t, rec: ["urxvt", "+sb", "-title", t, *geo, "-e", *rec], b"", True),
        ("st", lambda t, rec: ["st", "-t", t, "-g", "80x24", "-e", *rec], b"", True),
        ("tmux in xterm", in_xterm(tmux("/dev/null")), b"", True),
        ("tmux escape-time 25", in_xterm(tmux(conf("tmux.conf", "set -sg escape-time 25\n"))), b"", False),
        ("tmux in xterm metaSendsEscape", in_xterm(tmux("/dev/null"), "-xrm", "*metaSendsEscape: true"), b"",
         False),
        ("screen in xterm", in_xterm(screen("/dev/null")), b"", True),
        ("screen maptimeout 10", in_xterm(screen(conf("screenrc", "maptimeout 10\n"))), b"", False),
        ("screen in xterm metaSendsEscape", in_xterm(screen("/dev/null"), "-xrm", "*metaSendsEscape: true"),
         b"", False),
        # Each in a process of its own, not a window of one already running.
        ("xfce4-terminal", lambda t, rec: ["xfce4-terminal", "--disable-server", "--title", t,
                                           "--geometry", "80x24", "-x", *rec], b"", True),
        ("lxterminal", lambda t, rec: ["lxterminal", "--no-remote", "-t", t, "--geometry=80x24",
                                       "-e", " ".join(rec)], b"", True),
        ("kitty", lambda t, rec: ["kitty", "-T", t, "-o", "initial_window_width=80c",
                                  "-o", "initial_window_height=24c", "-o", "remember_window_size=no", *rec],
         b"", True),
        ("alacritty", lambda t, rec: ["alacritty", "-t", t, "-o", "window.dimensions.columns=80",
                                      "-o", "window.dimensions.lines=24", "-e", *rec], b"", True),
        ("mlterm", lambda t, rec: ["mlterm", "-T", t, "-g", "80x24", "-e", *rec], b"", True),
        # Its own default font (9x18) is X's bitmap one, which Debian ships apart.
        ("zutty", lambda t, rec: ["zutty", "-font", "DejaVuSansMono", "-title", t, "-geometry", "80x24",
                                  "-e", *rec], b"", True),
    ]


def versions(env):
    """The emulators' versions; lxterminal tells its own only on a display."""
    def out(argv, pattern):
        try:
            r = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=10)
            m = re.search(pattern, r.stdout + r.stderr)
            return m.group(1) if m else "?"
        except (OSError, subprocess.TimeoutExpired):
            return "?"
    return {
        "xterm": "xterm " + out(["xterm", "-version"], r"XTerm\((\d+)\)"),
        "urxvt": "urxvt " + out(["urxvt", "-help"], r"v(\d[\d.]*)"),
        "st": "st " + out(["st", "-v"], r"st (\S+)"),
        "tmux": "tmux " + out(["tmux", "-V"], r"tmux (\S+)"),
        "screen": "screen " + out(["screen", "-v"], r"version (\S+)"),
        "xfce4-terminal": "xfce4-terminal " + out(["xfce4-terminal", "--version"], r"xfce4-terminal (\S+)"),
        "lxterminal": "lxterminal " + out(["lxterminal", "--version"], r"lxterminal (\S+)"),
        "kitty": "kitty " + out(["kitty", "--version"], r"kitty (\S+)"),
        "alacritty": "alacritty " + out(["alacritty", "--version"], r"alacritty (\S+)"),
        "mlterm": "mlterm " + out(["mlterm", "--version"], r"version (\S+)"),
        "zutty": "zutty " + out(["zutty", "-help"], r"Zutty (\d[\d.]*)"),
    }


def expected_for(key_name, expected, data):
    """The codes a row must decode to, and a note where the terminal's bytes
    are not the key's usual form."""
    if key_name.startswith("Alt+"):
        letter = key_name[4].lower()
        eight = chr(ord(letter) | 0x80)
        if data == eight.encode("utf-8"):
            try:
                code = list(eight.encode("cp437"))
            except UnicodeEncodeError:
                code = []
            return code, "eight-bit Alt: the character %s, not told from typing it" % eight
    return expected, ""


def record_mouse(s):
    """The mouse actions' rows: (action, bytes, expected, note)."""
    rows = []
    s.write(MOUSE_ON)
    time.sleep(0.3)  # the request reaches the terminal before the first click
    for action, (col, row), argv, expected in MOUSE:
        px, py = s.cell_at(col, row)
        s.x(["xdotool", "mousemove", "--window", s.window, px, py])
        data = s.act(argv)
        note = "" if data or expected else "the terminal keeps it (selection)"
        if not data and expected:
            expected, note = [], "sends nothing"
        elif b"M" not in data and len(expected) == 2:
            expected, note = expected[1:], "sends the release alone: the press is its own"
        rows.append((action, data, expected, note))
        s.x(["xdotool", "mousemove", "--window", s.window, "1", "1"])
        s.act(["click", "1"])  # elsewhere: the next double click starts afresh
    s.write(MOUSE_OFF)
    return rows


def record_one(name, argv_for, init, full, display, tmp, mouse_only=False):
    s = Session(display, tmp, name.split()[0] + "-%d" % len(os.listdir(tmp)))
    title = "keysrec-" + name.replace(" ", "-").replace("?", "")
    s.start(argv_for(title, s.recorder_cmd()), title)
    result = {"terminal": name, "rows": [], "full": full, "mouse": []}
    try:
        if name in MOUSE_TERMINALS:
            result["mouse"] = record_mouse(s)
        if mouse_only:
            return result
        if init:
            s.write(init)
        r0 = s.size()
        result["size"] = "%dx%d" % (r0[1], r0[0])
        grown = s.request_size(RESIZE, 25)
        result["resize"] = "%dx%d" % (grown[1], grown[0])
        back = s.request_size(RESTORE, r0[0])
        result["restore"] = "%dx%d" % (back[1], back[0])
        if name.startswith("tmux"):
            subprocess.run(["tmux", "-S", os.path.join(tmp, "tmux.sock"), "set", "status", "off"],
                           env=s.env, capture_output=True)
            end = time.monotonic() + 2
            while s.size()[0] == r0[0] and time.monotonic() < end:
                time.sleep(0.05)
            st = s.size()
            result["status_off"] = "%dx%d" % (st[1], st[0])
        for key_name, keys, numlock, expected in KEYS:
            if not full and key_name not in ("Escape", "a", "Alt+F"):
                continue
            if numlock is not None:
                s.numlock(numlock)
            data, latency = s.press(keys)
            exp, note = expected_for(key_name, expected, data)
            if not data:
                exp, note = [], "the terminal keeps it (its own menu or help)" if s.kept else "sends nothing"
            result["rows"].append((key_name, data, exp, note))
            if key_name == "Escape":
                result["escape_ms"] = None if latency is None else round(latency * 1000)
            if key_name == "a":
                result["key_ms"] = None if latency is None else round(latency * 1000)
        s.numlock(True)
        s.write(META_ESC_ON)
        data, _ = s.press("alt+f")
        result["alt_f_1036"] = data
        s.write(META_ESC_OFF)
        data, _ = s.press("alt+f")
        result["alt_f_restored"] = data
    finally:
        s.stop()
        subprocess.run(["tmux", "-S", os.path.join(tmp, "tmux.sock"), "kill-server"], capture_output=True)
    return result


# The Linux console cannot be typed at here: no keyboard reaches a virtual
# terminal, so its rows are not recorded. They are derived instead from the
# kernel's own keymap, read with `dumpkeys` (which keysym and which string
# each key has), and the kernel keyboard driver's fixed rules for what it
# does not keep in the keymap: cursor keys send ESC [ A..D (the `linux`
# terminfo entry has no keypad mode, so curses never switches them), the
# keypad sends its digits with NumLock on and with it off the strings of
# Insert, Select, Down, Next, Left, ESC [ G, Right, Find, Up, Prior and
# Remove; Alt sends Escape first (the kernel's default meta mode); Enter and
# keypad Enter send CR. The keymap here (us) has no non-ASCII letter, so
# those keys have no row.
LINUX_KEYCODES = {
    "Up": 103, "Down": 108, "Left": 105, "Right": 106, "Home": 102, "End": 107, "PgUp": 104,
    "PgDn": 109, "Ins": 110, "Del": 111, "KP Enter": 96, "KP Enter (NumLock off)": 96,
    "Backspace": 14, "Tab": 15, "Enter": 28, "Escape": 1, "Space": 57, "a": 30,
    "A": (30, "shift"), "H": (35, "shift"), "!": (2, "shift"), "#": (4, "shift"),
    "1": 2, "2": 3, "[": 26, "]": 27, ";": 39, ",": 51, ".": 52,
    "<": (51, "shift"), ">": (52, "shift"), "{": (26, "shift"), "}": (27, "shift"),
}
LINUX_KEYCODES.update({"F%d" % n: 58 + n for n in range(1, 11)})
LINUX_KEYCODES.update({"Alt+" + c.upper(): (k, "alt") for c, k in
                       (("f", 33), ("h", 35), ("q", 16), ("a", 30), ("o", 24), ("z", 44), ("m", 50), ("x", 45))})
LINUX_PAD_OFF = {"KP_0": "Insert", "KP_1": "Select", "KP_2": "Down", "KP_3": "Next", "KP_4": "Left",
                 "KP_5": "\x1b[G", "KP_6": "Right", "KP_7": "Find", "KP_8": "Up", "KP_9": "Prior",
                 "KP_Period": "Remove"}
LINUX_CURSOR = {"Up": b"\x1b[A", "Down": b"\x1b[B", "Right": b"\x1b[C", "Left": b"\x1b[D"}
LINUX_PLAIN = {"Escape": b"\x1b", "Delete": b"\x7f", "Tab": b"\t", "Return": b"\r", "KP_Enter": b"\r",
               "space": b" ", "exclam": b"!", "numbersign": b"#", "KP_Period": b".",
               "one": b"1", "two": b"2", "bracketleft": b"[", "bracketright": b"]", "semicolon": b";",
               "comma": b",", "period": b".", "less": b"<", "greater": b">", "braceleft": b"{",
               "braceright": b"}"}


def linux_rows():
    r = subprocess.run(["dumpkeys"], capture_output=True, text=True, errors="replace")
    if r.returncode != 0 or "keycode" not in r.stdout:
        print("dumpkeys cannot read the kernel keymap; the Linux console rows are left out", file=sys.stderr)
        return {"terminal": "linux console", "rows": [], "full": True}
    keymap, strings = {}, {}
    for line in r.stdout.splitlines():
        m = re.match(r"^\s*(\w+)?\s*keycode\s+(\d+) = (\S+)\s*$", line)
        if m and m.group(1) in (None, "shift", "alt"):
            keymap[(int(m.group(2)), m.group(1) or "")] = m.group(3)
        m = re.match(r'^string (\w+) = "(.*)"$', line)
        if m:
            strings[m.group(1)] = m.group(2).encode().decode("unicode_escape").encode("latin-1")

    def send(sym, numlock):
        sym = sym.lstrip("+")
        if sym in strings:
            return strings[sym]
        if sym in LINUX_CURSOR:
            return LINUX_CURSOR[sym]
        if (sym.startswith("KP_") and sym[3:].isdigit()) or sym == "KP_Period":
            if numlock:
                return LINUX_PLAIN.get(sym, sym[3:].encode())
            off = LINUX_PAD_OFF[sym]
            return off.encode() if off.startswith("\x1b") else send(off, True)
        if sym.startswith("Meta_"):
            return b"\x1b" + send(sym[5:], numlock)
        if sym in LINUX_PLAIN:
            return LINUX_PLAIN[sym]
        if len(sym) == 1:
            return sym.encode()
        if sym.startswith("U+"):
            return chr(int(sym[2:], 16)).encode()
        raise KeyError(sym)

    rows = []
    for key_name, xkey, numlock, expected in KEYS:
        where = LINUX_KEYCODES.get(key_name)
        if where is None and key_name.startswith("KP "):
            where = int(xkey) - 8  # X keycodes are the kernel's plus 8
        if where is None:
            continue
        code, level = where if isinstance(where, tuple) else (where, "")
        sym = keymap.get((code, level))
        if sym is None:
            continue
        data = send(sym, numlock is not False)
        rows.append((key_name, data, expected, "kernel keymap %s (dumpkeys), not recorded" % sym.lstrip("+")))
    return {"terminal": "linux console", "rows": rows, "full": True}


def write_keys(path, results):
    with open(path, "w") as f:
        f.write("# Bytes real terminals sent for each key, recorded by tools/record-keys.py;\n")
        f.write("# expected: the PC key codes they decode to (0 and a scan code for an\n")
        f.write("# extended key). Columns: terminal, key, bytes (hex), expected, note.\n")
        for r in results:
            if not r["full"]:
                continue
            for key_name, data, exp, note in r["rows"]:
                f.write("\t".join([r["terminal"], key_name, " ".join("%02x" % b for b in data),
                                   " ".join(str(c) for c in exp), note]) + "\n")


def write_mouse(path, results):
    with open(path, "w") as f:
        f.write("# Bytes real terminals sent for mouse actions with CSI ? 1000 h and\n")
        f.write("# CSI ? 1006 h on, recorded by tools/record-keys.py (xdotool on an X\n")
        f.write("# server without a screen); expected: the events they decode to, as\n")
        f.write("# KIND COLUMN ROW [BUTTON] separated by commas. Columns: terminal,\n")
        f.write("# action, bytes (hex), expected, note.\n")
        for r in results:
            for action, data, exp, note in r.get("mouse", []):
                f.write("\t".join([r["terminal"], action, " ".join("%02x" % b for b in data),
                                   ", ".join(exp), note]) + "\n")


def write_terminals(path, results, vers):
    cols = ["terminal", "version", "size", "resize", "restore", "status_off", "escape_ms", "key_ms",
            "alt_f", "alt_f_1036", "alt_f_restored"]
    with open(path, "w") as f:
        f.write("# What each terminal did, measured by tools/record-keys.py: started at 80x24,\n")
        f.write("# size after CSI 8;25;80 t (resize) and CSI 8;24;80 t (restore), tmux pane\n")
        f.write("# after `set status off`, ms from key press to the first byte for Escape and\n")
        f.write("# for a letter, and the bytes of Alt+F before CSI ? 1036 s CSI ? 1036 h, after\n")
        f.write("# it, and after CSI ? 1036 r restored the saved setting.\n")
        f.write("\t".join(cols) + "\n")
        for r in results:
            if "size" not in r:
                continue
            inner = r["terminal"].split()[0]
            base = "xterm" if inner in ("tmux", "screen") else inner
            ver = vers.get(inner, "") + ("" if inner == base else " in " + vers.get(base, ""))
            alt_f = next(d for k, d, _, _ in r["rows"] if k == "Alt+F")
            row = [r["terminal"], ver, r["size"], r["resize"], r["restore"], r.get("status_off", "-"),
                   str(r["escape_ms"]), str(r["key_ms"]), alt_f.hex(" "), r["alt_f_1036"].hex(" "),
                   r["alt_f_restored"].hex(" ")]
            f.write("\t".join(row) + "\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--recorder", nargs=2, metavar=("LOG", "FIFO"), help=argparse.SUPPRESS)
    ap.add_argument("--only", help="record only the terminals whose name starts with this; print, write nothing")
    ap.add_argument("--display", default=":92", help="the Xvfb display to start (default :92)")
    ap.add_argument("--mouse", action="store_true", help="record the mouse alone; write recorded_mouse.tsv")
    args = ap.parse_args()
    if args.recorder:
        recorder(*args.recorder)
        return
    missing = [p for p in ("Xvfb", "xterm", "urxvt", "st", "tmux", "screen", "xfce4-terminal", "lxterminal",
                           "kitty", "alacritty", "mlterm", "zutty", "xdotool", "xset", "tput")
               if not shutil.which(p)]
    if missing:
        sys.exit("missing: %s (tools/deps.sh record installs them)" % " ".join(missing))
    tmp = tempfile.mkdtemp(prefix="record-keys-")
    xvfb = subprocess.Popen(["Xvfb", args.display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    results = []
    try:
        env = dict(os.environ, DISPLAY=args.display)
        end = time.monotonic() + 10
        while subprocess.run(["xset", "q"], env=env, capture_output=True).returncode != 0:
            if time.monotonic() > end or xvfb.poll() is not None:
                sys.exit("Xvfb did not start on " + args.display)
            time.sleep(0.05)
        for name, argv_for, init, full in terminals(tmp):
            if args.only and not name.startswith(args.only):
                continue
            if args.mouse and name not in MOUSE_TERMINALS:
                continue
            print("recording", name, file=sys.stderr)
            results.append(record_one(name, argv_for, init, full, args.display, tmp, args.mouse))
        vers = versions(env)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(tmp, ignore_errors=True)
    if args.only:
        for r in results:
            print({k: v for k, v in r.items() if k != "rows"})
            for row in r["rows"] + r["mouse"]:
                print("  %-26s %-30s %-12s %s" % (row[0], row[1].hex(" "), row[2], row[3]))
        return
    os.makedirs(DATA, exist_ok=True)
    write_mouse(os.path.join(DATA, "recorded_mouse.tsv"), results)
    if args.mouse:
        return
    results.append(linux_rows())
    write_keys(os.path.join(DATA, "recorded_keys.tsv"), results)
    write_terminals(os.path.join(DATA, "recorded_terminals.tsv"), results, vers)


if __name__ == "__main__":
    main()
