"""The real zumbra-board for the page's tests: started on a free port of 127.0.0.1 with a
SQLite file of its own and the built site, and stopped at the end."""
import contextlib
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../support"))
from utc_midnight import clear_of_midnight  # noqa: E402


def get_json(url):
    with urllib.request.urlopen(url, timeout=5) as answer:
        return json.load(answer)


def submissions(url, outcome="received"):
    """The board's count of submissions with that outcome, from its metrics."""
    with urllib.request.urlopen(url + "metrics", timeout=5) as answer:
        text = answer.read().decode()
    found = re.search(r'^zumbra_submissions_total\{outcome="%s"\} (\d+)$' % outcome, text, re.M)
    return int(found[1]) if found else 0


def read(path):
    with open(path) as f:
        return f.read()


def healthy(url):
    try:
        with urllib.request.urlopen(url + "healthz", timeout=1) as answer:
            return answer.read().strip() == b"ok"
    except (urllib.error.URLError, ConnectionError):
        return False


def hold_port(url, timeout=30):
    """A socket on the port of `url`, bound and never listening: while the board there is
    down no other program takes its port, and a connection is refused as before. Closed
    just before the board starts there again. A connection of the stopped board's may keep
    the port a moment longer."""
    end = time.monotonic() + timeout
    while True:
        hold = socket.socket()
        # Bound as the board binds, so its connections still closing there leave the port free.
        hold.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        hold.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
        try:
            hold.bind(("127.0.0.1", int(url.rstrip("/").rsplit(":", 1)[1])))
            return hold
        except OSError:
            hold.close()
            if time.monotonic() > end:
                raise
        time.sleep(0.05)


@contextlib.contextmanager
def running_board(program, site, port=0, folder=None):
    """Yields the board's base URL ("http://127.0.0.1:PORT/") once /healthz answers ok. Given
    a port and a folder of an earlier run, it is that board again, at the same origin; a folder
    given is the caller's to remove. A board started afresh never meets a midnight UTC in
    the suite that starts it."""
    if port == 0:
        clear_of_midnight()
    owned = folder is None
    folder = tempfile.mkdtemp(prefix="zumbra-board-") if owned else folder
    log = open(os.path.join(folder, "board.log"), "wb")
    board = subprocess.Popen(
        [program, "--listen", f"127.0.0.1:{port}", "--database",
         f"sqlite:{os.path.join(folder, 'board.db')}", "--site", os.path.abspath(site),
         "--workers", "2"],
        stdout=log, stderr=subprocess.STDOUT)
    try:
        end = time.monotonic() + 20
        while True:
            said = re.search(r"listening on (127\.0\.0\.1:\d+)", read(log.name))
            if said and healthy(f"http://{said[1]}/"):
                break
            if board.poll() is not None or time.monotonic() > end:
                raise AssertionError(f"zumbra-board did not start: {read(log.name)}")
            time.sleep(0.1)
        yield f"http://{said[1]}/"
    finally:
        board.terminate()
        try:
            board.wait(timeout=10)
        except subprocess.TimeoutExpired:
            board.kill()
            board.wait()
        log.close()
        if owned:
            shutil.rmtree(folder, ignore_errors=True)
