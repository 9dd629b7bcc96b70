"""What the board's crash tests and its load bench share: zumbra-board processes on free ports
of 127.0.0.1, plain HTTP to them from many loopback addresses, a private PostgreSQL cluster,
and games recorded by zumbra-sim, each of its own seed and input."""
import http.client
import json
import os
import random
import re
import signal
import socket
import sqlite3
import subprocess
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "../.."))
BOARD = os.environ.get("ZUMBRA_BOARD", os.path.join(ROOT, "build/bin/zumbra-board"))
SIM = os.environ.get("ZUMBRA_SIM", os.path.join(ROOT, "build/bin/zumbra-sim"))
PRIVATE_POSTGRES = os.path.join(ROOT, "tests/support/private_postgres.sh")


# A request's line in the board's log: "TIME METHOD PATH STATUS MS ms".
REQUEST_LINE = re.compile(r"^\S+ [A-Z]+ /\S* \d{3} \d+ ms$")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(condition, timeout, what):
    """condition()'s first true value, asked every 50 ms; fails saying `what` did not happen."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"{what} within {timeout} s")


class Answer:
    def __init__(self, status, text, headers):
        self.status, self.text, self.headers = status, text, headers

    def json(self):
        return json.loads(self.text)


def client_address(n):
    """The n-th of many loopback addresses a test sends from, so that the board's per-address
    rate limits see as many clients as a real crowd would be (Linux routes all of 127/8 to
    lo)."""
    return f"127.0.{1 + n // 250}.{1 + n % 250}"


def encoded(body, token=None):
    """The bytes and headers of a call: a replay as plain text, anything else as JSON, and the
    player's "ID:TOKEN" as the bearer."""
    headers = {}
    if isinstance(body, str):
        body, headers["Content-Type"] = body.encode(), "text/plain"
    elif body is not None:
        body, headers["Content-Type"] = json.dumps(body).encode(), "application/json"
    if token is not None:
        headers["Authorization"] = f"Bearer {token}"
    return body, headers


def call(port, method, path, body=None, token=None, timeout=10, source=None):
    """One request on a connection of its own, from loopback address `source` (127.0.0.1 when
    None); raises OSError when the server is gone."""
    body, headers = encoded(body, token)
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout,
                                            source_address=(source, 0) if source else None)
    try:
        connection.request(method, path, body=body, headers=headers)
        response = connection.getresponse()
        return Answer(response.status, response.read().decode(), dict(response.getheaders()))
    except http.client.HTTPException as e:  # a connection cut half way is a server gone
        raise ConnectionError(str(e)) from e
    finally:
        connection.close()


class Board:
    """One zumbra-board process; its log goes to a file so a failure can show it."""

    def __init__(self, folder, database, name="board", extra=()):
        self.port = free_port()
        self.log_path = os.path.join(folder, f"{name}.log")
        self.args = [BOARD, "--listen", f"127.0.0.1:{self.port}", "--database", database,
                     *extra]
        self.process = None
        self.start()

    def start(self):
        with open(self.log_path, "a") as log:
            self.process = subprocess.Popen(self.args, stdout=log, stderr=log)
        wait_for(self.healthy, 30, f"zumbra-board ({self.log_path}) answers /healthz")

    def healthy(self):
        if self.process.poll() is not None:
            raise AssertionError(f"zumbra-board stopped with {self.process.returncode}:\n"
                                 + self.log())
        try:
            return call(self.port, "GET", "/healthz", timeout=2).status == 200
        except OSError:
            return False

    def log(self):
        """What a failure shows of the log: every line that is not a request's, and the last
        few of those."""
        with open(self.log_path, errors="replace") as f:
            lines = f.read().splitlines()
        said = [line for line in lines if not REQUEST_LINE.search(line)]
        return "\n".join(said[-100:] + ["..."] + lines[-30:])

    def whole_log(self):
        """Everything the process wrote, in every life since the board was made."""
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def call(self, *args, **kwargs):
        return call(self.port, *args, **kwargs)

    def metrics(self):
        """The Prometheus samples, name with labels -> value."""
        samples = {}
        for line in self.call("GET", "/metrics").text.splitlines():
            if line and not line.startswith("#"):
                name, value = line.rsplit(" ", 1)
                samples[name] = float(value)
        return samples

    def kill(self):
        self.process.send_signal(signal.SIGKILL)
        self.process.wait(timeout=10)

    def kill_while_judging(self, held_by, tries=2000):
        """Kills the process at a moment it holds the lease of at least one submission, and
        returns how many: stopped, the process can neither finish nor take more while
        `held_by(pid)` counts its leases in the store."""
        for _ in range(tries):
            self.process.send_signal(signal.SIGSTOP)
            held = held_by(self.process.pid)
            if held:
                self.kill()
                return held
            self.process.send_signal(signal.SIGCONT)
            time.sleep(0.003)
        raise AssertionError(f"zumbra-board never held a submission in {tries} looks")

    def pause_while_judging(self, held_by, tries=2000):
        """Stops the process (SIGSTOP) at a moment it holds the lease of at least one
        submission, and returns how many; `go_on` lets it run again."""
        for _ in range(tries):
            self.process.send_signal(signal.SIGSTOP)
            held = held_by(self.process.pid)
            if held:
                return held
            self.process.send_signal(signal.SIGCONT)
            time.sleep(0.003)
        raise AssertionError(f"zumbra-board never held a submission in {tries} looks")

    def go_on(self):
        self.process.send_signal(signal.SIGCONT)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.kill()


class PrivatePostgres:
    """A PostgreSQL 15 cluster of its own in a temporary folder (as the postgres user under
    root), stopped and removed on exit."""

    def __enter__(self):
        self.folder = tempfile.mkdtemp(prefix="zumbra-pg-")
        os.chmod(self.folder, 0o755)
        result = subprocess.run([PRIVATE_POSTGRES, "start", self.folder], text=True,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if result.returncode != 0:
            raise AssertionError(f"the private PostgreSQL did not start:\n{result.stderr}")
        self.url = result.stdout.strip()
        return self

    def __exit__(self, *exc):
        subprocess.run([PRIVATE_POSTGRES, "stop", self.folder], check=False)

    def halt(self):
        """Stops the server at once, as a crash would, keeping its files."""
        subprocess.run([PRIVATE_POSTGRES, "halt", self.folder], check=True)

    def resume(self):
        """Starts the halted server again on the same files."""
        subprocess.run([PRIVATE_POSTGRES, "resume", self.folder], check=True)


# Pending submissions whose lease names a judge of process PID (its names are HOST:PID:N).
HELD_BY = ("SELECT count(*) FROM submissions WHERE status = 0 AND lease_worker LIKE '%:{pid}:%'")


def held_in_postgres(url):
    def held_by(pid):
        result = subprocess.run(["psql", "-At", url, "-c", HELD_BY.format(pid=pid)],
                                check=True, text=True, stdout=subprocess.PIPE)
        return int(result.stdout)
    return held_by


def held_in_sqlite(path):
    def held_by(pid):
        with sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=10) as db:
            return db.execute(HELD_BY.format(pid=pid)).fetchone()[0]
    return held_by


def pending_in_sqlite(path):
    """The ids of the submissions still waiting for a verdict in the SQLite file at `path`."""
    with sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=10) as db:
        return [row[0] for row in db.execute("SELECT id FROM submissions WHERE status = 0")]


def secret_file(folder):
    """The daily swarm's secret that several processes share."""
    path = os.path.join(folder, "secret")
    with open(path, "w") as f:
        f.write(os.urandom(32).hex() + "\n")
    os.chmod(path, 0o600)
    return path


def game_input(seed, ticks):
    """A game of its own for each seed: the can wanders and sprays at its own pace."""
    rng = random.Random(seed)
    lines, x = [], 284
    for tick in range(1, ticks + 1, rng.randint(3, 9)):
        x = max(20, min(549, x + rng.randint(-60, 60)))
        lines.append(f"{tick} move {x}")
        if rng.random() < 0.4:
            lines.append(f"{tick} press")
    return "\n".join(lines) + "\n"


def record(folder, seed, ticks):
    """The v2 replay of zumbra-sim's game of `ticks` ticks for `seed`, as text."""
    script = os.path.join(folder, f"{seed}.input")
    replay = os.path.join(folder, f"{seed}.zrp")
    with open(script, "w") as f:
        f.write(game_input(seed, ticks))
    subprocess.run([SIM, "--seed", str(seed), "--ticks", str(ticks), "--input", script,
                    "--record", replay], check=True, stdout=subprocess.DEVNULL)
    with open(replay) as f:
        return f.read()


def record_many(folder, seeds, ticks):
    with ThreadPoolExecutor(os.cpu_count() or 4) as pool:
        return list(pool.map(lambda seed: record(folder, seed, ticks), seeds))


def tampered(replay):
    """The same game with its first check value changed, as a forged recording would have it:
    the judge must find the world differs there. Returns the text and that check's tick."""
    lines = replay.split("\n")
    for i, line in enumerate(lines):
        parts = line.split(" ")
        if len(parts) == 3 and parts[1] == "check":
            parts[2] = parts[2][:-1] + ("0" if parts[2][-1] != "0" else "1")
            lines[i] = " ".join(parts)
            return "\n".join(lines), int(parts[0])
    raise AssertionError("a replay without a check")


def add_players(board, count, prefix="Player", first_address=0):
    """`count` new players as (id, "ID:TOKEN"), a few from each address from the
    `first_address`-th on."""
    players = []
    for n in range(count):
        answer = board.call("POST", "/api/v1/players", {"name": f"{prefix} {n}"},
                            source=client_address(first_address + n // 20))
        assert answer.status == 201, f"{answer.status} {answer.text}"
        player = answer.json()
        players.append((player["id"], f"{player['id']}:{player['token']}"))
    return players
