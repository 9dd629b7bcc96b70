"""What the board's HTTP suites share: a real zumbra-board on a free port of 127.0.0.1 over a
new SQLite file, calls to it over real HTTP, and games recorded by zumbra-sim."""
import http.client
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile

from board_process import PrivatePostgres, encoded, secret_file, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../support"))
from utc_midnight import clear_of_midnight  # noqa: E402
BOARD = os.environ.get("ZUMBRA_BOARD", os.path.join(HERE, "../../build/bin/zumbra-board"))
SIM = os.environ.get("ZUMBRA_SIM", os.path.join(HERE, "../../build/bin/zumbra-sim"))

# The game page the board serves at /, small and known, with a file beside it that must never
# be reachable.
SITE = {"index.html": b"<!DOCTYPE html><title>the game</title>\n",
        "main.js": b"console.log('game');\n",
        "art/mainicon.png": b"\x89PNG\r\n\x1a\nnot really\n"}
OUTSIDE = b"the folder above the site\n"
# "postgresql" runs a suite's boards on a private PostgreSQL cluster each, else on SQLite.
STORE = os.environ.get("ZUMBRA_BOARD_STORE", "sqlite")


class Answer:
    def __init__(self, response):
        self.status = response.status
        self.headers = {k.lower(): v for k, v in response.getheaders()}
        self.body = response.read()

    def json(self):
        return json.loads(self.body)


class BoardServer:
    """zumbra-board started for one suite; its log on stderr goes to a file."""

    def __init__(self, workers=2, extra=(), site=None):
        """Serves `site` when given, else the small SITE; `workers` None leaves the board its
        default of one judge for each core. A suite's board never meets a midnight UTC."""
        clear_of_midnight()
        self.folder = tempfile.mkdtemp(prefix="zumbra-board-http-")
        self.postgres = None
        if STORE == "postgresql":
            self.postgres = PrivatePostgres().__enter__()
            self.database = self.postgres.url
            extra = ["--secret-file", secret_file(self.folder), *extra]
        else:
            self.database = "sqlite:" + os.path.join(self.folder, "board.db")
        if site is None:
            site = os.path.join(self.folder, "site")
            for name, data in SITE.items():
                os.makedirs(os.path.dirname(os.path.join(site, name)), exist_ok=True)
                with open(os.path.join(site, name), "wb") as f:
                    f.write(data)
            with open(os.path.join(self.folder, "outside.txt"), "wb") as f:
                f.write(OUTSIDE)
        self.site = site
        self.log_path = os.path.join(self.folder, "board.log")
        self.workers, self.extra = workers, list(extra)
        self.start()

    def start(self):
        """Starts the board on its database; its log begins anew."""
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen(
            [BOARD, "--listen", "127.0.0.1:0", "--database", self.database, "--site", self.site]
            + (["--workers", str(self.workers)] if self.workers is not None else []) + self.extra,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self.log)
        self.port = int(wait_for(self.listening, 20, "zumbra-board listens"))

    def end(self):
        """Stops the board as an operator would, with SIGTERM."""
        self.process.terminate()
        self.process.wait(timeout=30)
        self.log.close()

    def listening(self):
        if self.process.poll() is not None:
            raise AssertionError("zumbra-board stopped: " + self.log_text())
        found = re.search(r"listening on 127\.0\.0\.1:(\d+)", self.log_text())
        return found and found.group(1)

    def log_text(self):
        with open(self.log_path) as f:
            return f.read()

    def stop(self):
        if self.process.poll() is None:
            self.end()
        if self.postgres:
            self.postgres.__exit__(None, None, None)
        shutil.rmtree(self.folder)

    def request(self, method, path, body=None, headers=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        try:
            connection.request(method, path, body=body, headers=headers or {})
            return Answer(connection.getresponse())
        finally:
            connection.close()

    def call(self, method, path, body=None, player=None, expect=200):
        """A JSON call; `player` is (id, token); fails unless answered with `expect`."""
        body, headers = encoded(body, None if player is None else f"{player[0]}:{player[1]}")
        answer = self.request(method, path, body, headers)
        if answer.status != expect:
            raise AssertionError(f"{method} {path}: {answer.status} {answer.body!r}, "
                                 f"not {expect}")
        return answer.json()

    def add_player(self, name):
        made = self.call("POST", "/api/v1/players", {"name": name}, expect=201)
        return made["id"], made["token"]

    def submit(self, player, replay, expect=202):
        return self.call("POST", "/api/v1/submissions", replay, player, expect)

    def accepted_game(self, name, seed):
        """A new player `name` with the game of `seed` on the boards: (player, its replay's
        text, the submission's id)."""
        player = self.add_player(name)
        text = record(seed).text
        submission = self.submit(player, text)["id"]
        if self.verdict(submission)["status"] != "accepted":
            raise AssertionError(f"the game of seed {seed} was not accepted")
        return player, text, submission

    def verdict(self, submission):
        """The submission once judged."""
        def judged():
            shown = self.call("GET", f"/api/v1/submissions/{submission}")
            return shown if shown["status"] != "pending" else None
        return wait_for(judged, 60, f"submission {submission} is judged")

    def command(self, *args):
        """zumbra-board's operator command on this board's database."""
        return subprocess.run([BOARD, "--database", self.database, *args],
                              capture_output=True, text=True, timeout=120)


def raw_exchange(port, data, source="127.0.0.1", wait=30):
    """Sends `data` as it is from loopback address `source` and reads until the board closes
    the connection."""
    with socket.create_connection(("127.0.0.1", port), timeout=wait,
                                  source_address=(source, 0)) as s:
        s.sendall(data)
        answer = b""
        while chunk := s.recv(65536):
            answer += chunk
        return answer


def status_of(answer):
    """The status of a raw answer, none when it is no HTTP/1.1 answer."""
    return int(answer.split(b" ", 2)[1]) if answer.startswith(b"HTTP/1.1 ") else None


def game_input(seed, ticks=3000):
    """A game of its own for each seed: the can sweeps at its own pace and sprays."""
    lines, step = [], 17 + 5 * seed
    for tick in range(1, ticks):
        lines.append(f"{tick} move {30 + (tick * step) % 500}")
        if tick % (2 + seed % 4) == 0:
            lines.append(f"{tick} press")
    return "\n".join(lines) + "\n"


class Game:
    """A recorded game: its replay's text and the score the core gave it."""

    def __init__(self, text, score):
        self.text, self.score = text, score

    def ticks(self):
        return int(self.text.rstrip("\n").rsplit("\n", 1)[1].split()[1])


def record(seed, *extra):
    """The v2 replay zumbra-sim records of the game for `seed`, and the score its headless run
    reached."""
    with tempfile.TemporaryDirectory() as folder:
        script, replay = os.path.join(folder, "input.txt"), os.path.join(folder, "game.zrp")
        with open(script, "w") as f:
            f.write(game_input(seed))
        run = subprocess.run([SIM, "--seed", str(seed), "--input", script, "--record", replay,
                              *extra], check=True, capture_output=True, text=True, timeout=120)
        with open(replay) as f:
            return Game(f.read(), json.loads(run.stdout)["world"]["Score"])

