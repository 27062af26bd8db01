#!/usr/bin/python3
"""Two checks of tools/test-dist.sh that need more than a shell.

  tools/test-dist.py tty PROGRAM GAMEDIR       the editor in a pseudo-terminal
                                              of 80 x 25 whose environment
                                              holds TERM alone: title, browser,
                                              farewell
  tools/test-dist.py page WEBDIR GAME VERSION  the unpacked page on a plain
                                              static server in headless
                                              Chromium: it names the version
                                              and opens the game

Exit status 0 when the check passes.
"""
import fcntl
import importlib.util
import os
import pty
import select
import shutil
import struct
import sys
import tempfile
import termios
import time


def tty(program, gamedir):
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.execve(program, [program, "--game", gamedir], {"TERM": "xterm"})
    seen = b""

    def wait_for(text, timeout=30):
        nonlocal seen
        end = time.monotonic() + timeout
        while text not in seen:
            left = end - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                return False
            try:
                seen += os.read(fd, 65536)
            except OSError:
                return False
        return True

    ok = True
    for key, text in [(None, b"EDITOR"), (b" ", b"Statistics for"), (b"\x1b", b"Thank you for using ovsedit.")]:
        if key:
            seen = b""
            os.write(fd, key)
        if not wait_for(text):
            print("never saw %r; last output: %r" % (text, seen[-400:]))
            ok = False
            break
    if not ok:
        os.kill(pid, 9)
    _, status = os.waitpid(pid, 0)
    return ok and os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0


def page(webdir, game, version):
    spec = importlib.util.spec_from_file_location(
        "test_web", os.path.join(os.path.dirname(os.path.abspath(__file__)), "test-web.py"))
    tw = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(tw)
    tmp = tempfile.mkdtemp(prefix="ovs-dist-page-")
    httpd, origin = tw.serve(webdir)
    d = tw.chromium(os.path.join(tmp, "profile"), tmp)
    try:
        d.get(origin)
        shown = d.execute_script("return document.getElementById('version').textContent")
        if shown != "ovsedit " + version or d.title != "ovsedit " + version:
            print("the page names %r, titled %r" % (shown, d.title))
            return False
        if not tw.open_game(d, origin, os.path.abspath(game)):
            print("\n".join(tw.Page(d).rows()))
            return False
        return True
    finally:
        d.quit()
        httpd.shutdown()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    if sys.argv[1] == "tty":
        sys.exit(0 if tty(*sys.argv[2:4]) else 1)
    if sys.argv[1] == "page":
        sys.exit(0 if page(*sys.argv[2:5]) else 1)
    sys.exit(2)
