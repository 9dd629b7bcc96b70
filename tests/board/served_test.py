"""Besides its API the board serves the game page from --site and the board page built into
it, each file with its own type and the board page under a policy that runs no inline script;
it reports its health and metrics, and logs each request in one line without the client's
address or the query, one it cannot read as unreadable."""
import gzip
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_server import SITE, BoardServer, record, wait_for  # noqa: E402

PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../src/board/page")
# The time a log line begins with: RFC 3339 in UTC.
TIME = r"\n\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z "
TYPES = {".html": "text/html", ".css": "text/css", ".js": "text/javascript", ".png": "image/png"}


def type_of(name):
    return TYPES[os.path.splitext(name)[1]]


class ServedFilesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.board = BoardServer()
        cls.addClassCleanup(cls.board.stop)

    def assert_served(self, path, data, content_type):
        answer = self.board.request("GET", path)
        self.assertEqual(answer.status, 200, path)
        self.assertEqual(answer.body, data, path)
        self.assertTrue(answer.headers["content-type"].startswith(content_type),
                        answer.headers["content-type"])
        return answer

    def test_the_game_page_and_its_files(self):
        for name, data in SITE.items():
            with self.subTest(name):
                self.assert_served("/" + name, data, type_of(name))
        # A replay to watch is named in the query; the page is the same. Its policy lets it
        # compile its WebAssembly, and no other site frame it.
        for path, name in [("/", "index.html"), ("/?replay=/api/v1/replays/1.zrp", "index.html"),
                           ("/main.js", "main.js")]:
            with self.subTest(path):
                answer = self.assert_served(path, SITE[name], type_of(name))
                policy = answer.headers["content-security-policy"]
                self.assertEqual(re.search(r"script-src ([^;]*)", policy).group(1).split(),
                                 ["'self'", "'wasm-unsafe-eval'"])
                self.assertIn("frame-ancestors 'none'", policy)
                self.assertEqual(answer.headers["x-frame-options"], "DENY")

    def test_the_board_page_is_built_in_under_its_policy(self):
        names = sorted(n for n in os.listdir(PAGE) if os.path.splitext(n)[1] in TYPES)
        self.assertIn("board.html", names)
        served = [(f"/board/{name}", os.path.join(PAGE, name)) for name in names]
        served += [("/board", os.path.join(PAGE, "board.html")),
                   ("/board/bounded_body.js", os.path.join(PAGE, "../../web/page/bounded_body.js"))]
        for path, name in served:
            with self.subTest(path):
                with open(name, "rb") as f:
                    answer = self.assert_served(path, f.read(), type_of(name))
                policy = answer.headers["content-security-policy"]
                script = re.search(r"script-src ([^;]*)", policy).group(1).split()
                self.assertEqual(script, ["'self'"])
                self.assertIn("frame-ancestors 'none'", policy)
                self.assertEqual(answer.headers["x-content-type-options"], "nosniff")

    def test_health_metrics_and_the_log(self):
        self.assertEqual(self.board.request("GET", "/healthz").body.strip(), b"ok")
        player = self.board.add_player("measured")
        submission = self.board.submit(player, record(2).text)["id"]
        self.assertEqual(self.board.verdict(submission)["status"], "accepted")
        self.board.request("GET", "/api/v1/boards/all-time?limit=5&offset=0")
        # A worker counts its verdict just after the store holds it, so the count may lag
        # the answer by a moment.
        wait_for(lambda: 'outcome="accepted"} 1\n' in
                 self.board.request("GET", "/metrics").body.decode(), 10, "the verdict's count")
        metrics = self.board.request("GET", "/metrics").body.decode()
        for line in ['zumbra_submissions_total{outcome="received"} 1',
                     'zumbra_submissions_total{outcome="accepted"} 1',
                     'zumbra_submissions_total{outcome="rejected"} 0',
                     "zumbra_verify_seconds_count 1", "zumbra_queue_depth 0",
                     'zumbra_requests_total{route="/api/v1/players",status="201"} 1',
                     'zumbra_requests_total{route="/api/v1/submissions",status="202"} 1',
                     'zumbra_request_seconds_count{route="/api/v1/players"} 1',
                     'zumbra_store_errors_total 0', 'zumbra_build_info{version="1.0"} 1']:
            with self.subTest(line):
                self.assertIn(line + "\n", metrics)
        for name in ["process_resident_memory_bytes", "process_cpu_seconds_total",
                     "process_open_fds", "process_start_time_seconds"]:
            with self.subTest(name):
                self.assertGreater(float(re.search(f"\n{name} (\\S+)\n", metrics).group(1)), 0)
        # Each request's line is written by the thread that served it, so they may come in
        # any order: wait for all of them. Each begins with its time in UTC.
        lines = [TIME + r"GET /api/v1/boards/all-time 200 \d+ ms\n",
                 TIME + r"POST /api/v1/submissions 202 \d+ ms\n", TIME + r"GET /metrics 200 \d+ ms\n"]
        log = wait_for(lambda: all(re.search(line, self.board.log_text()) for line in lines)
                       and self.board.log_text(), 10, "the log of every request")
        # Only the line that says where the board listens names an address.
        self.assertNotIn("127.0.0.1", "".join(line for line in log.splitlines(True)
                                              if "listening on" not in line))

    def test_a_request_it_cannot_read_is_logged_as_such(self):
        # The first bytes of a TLS greeting, as a client told https:// sends to a plain board.
        with socket.create_connection(("127.0.0.1", self.board.port), timeout=10) as tls:
            tls.sendall(bytes([0x16, 0x03, 0x01, 0x00, 0xc8, 0x01]) + bytes(60) + b"\r\n\r\n")
            tls.recv(4096)
        log = wait_for(lambda: re.search(TIME + r"\(unreadable request\) 400\n",
                                         self.board.log_text()) and self.board.log_text(),
                       10, "the unreadable request's line")
        self.assertNotRegex(log, r"\n +400 ")


class CachedAnswersTest(unittest.TestCase):
    """Every answer says how long it may be kept; a board and a file carry an ETag that a
    client may ask with, and files go out compressed to a client that takes it."""

    @classmethod
    def setUpClass(cls):
        cls.board = BoardServer()
        cls.addClassCleanup(cls.board.stop)
        cls.player, cls.game, cls.submission = cls.board.accepted_game("kept", 6)

    def test_each_kind_of_answer_says_how_long_it_may_be_kept(self):
        cases = [("a board", "GET", "/api/v1/boards/all-time", None, "public, max-age=5"),
                 ("a player's place", "GET", f"/api/v1/boards/week/around/{self.player[0]}",
                  None, "public, max-age=5"),
                 ("a replay", "GET", f"/api/v1/replays/{self.submission}.zrp", None,
                  "public, max-age=31536000, immutable"),
                 ("a submission", "GET", f"/api/v1/submissions/{self.submission}", None,
                  "no-store"),
                 ("a new player", "POST", "/api/v1/players", {"name": "new"}, "no-store"),
                 ("a refusal", "GET", "/api/v1/boards/monthly", None, "no-store"),
                 ("the health", "GET", "/healthz", None, "no-store")]
        for what, method, path, body, kept in cases:
            with self.subTest(what):
                answer = self.board.request(method, path, body and json.dumps(body).encode(),
                                            {"Content-Type": "application/json"})
                self.assertEqual(answer.headers["cache-control"], kept)

    def test_a_board_the_client_has_is_not_sent_again(self):
        path = "/api/v1/boards/all-time?limit=10"
        first = self.board.request("GET", path)
        etag = first.headers["etag"]
        again = self.board.request("GET", path, headers={"If-None-Match": etag})
        self.assertEqual((again.status, again.body, again.headers["etag"]), (304, b"", etag))
        # A weak tag and a list name the same answer; another tag does not.
        for sent, status in [(f"W/{etag}", 304), (f'"other", {etag}', 304), ('"other"', 200)]:
            with self.subTest(sent):
                self.assertEqual(self.board.request("GET", path, headers={
                    "If-None-Match": sent}).status, status)
        # A new game on the board is a new answer at once in the process that judged it.
        other = self.board.add_player("later")
        game = self.board.submit(other, record(8).text)["id"]
        self.assertEqual(self.board.verdict(game)["status"], "accepted")
        changed = self.board.request("GET", path, headers={"If-None-Match": etag})
        self.assertEqual(changed.status, 200)
        self.assertIn(game, [e["replay"] for e in json.loads(changed.body)["entries"]])
        self.assertNotEqual(changed.headers["etag"], etag)
        # A rename shows at once too.
        self.board.call("PUT", f"/api/v1/players/{other[0]}", {"name": "renamed"}, other)
        names = [e["name"] for e in self.board.call("GET", path)["entries"]]
        self.assertIn("renamed", names)

    def test_files_go_out_compressed_to_a_client_that_takes_it(self):
        page = SITE["index.html"] * 40  # large enough to be worth compressing
        board = BoardServer(site=self.site_with({"index.html": page}))
        self.addCleanup(board.stop)
        plain = board.request("GET", "/index.html")
        self.assertEqual((plain.body, plain.headers.get("content-encoding")), (page, None))
        gzipped = board.request("GET", "/index.html", headers={"Accept-Encoding": "gzip, br;q=0"})
        self.assertEqual(gzipped.headers["content-encoding"], "gzip")
        self.assertEqual(gzip.decompress(gzipped.body), page)
        self.assertEqual(gzipped.headers["vary"], "Accept-Encoding")
        brotli = board.request("GET", "/index.html", headers={"Accept-Encoding": "gzip, br"})
        self.assertEqual(brotli.headers["content-encoding"], "br")
        self.assertLess(len(brotli.body), len(page))
        # Each coding has its own tag, so a cache never answers one with the other.
        tags = {plain.headers["etag"], gzipped.headers["etag"], brotli.headers["etag"]}
        self.assertEqual(len(tags), 3)
        asked = board.request("GET", "/index.html", headers={
            "Accept-Encoding": "gzip", "If-None-Match": gzipped.headers["etag"]})
        self.assertEqual(asked.status, 304)
        # A picture gains nothing and goes out as it is.
        self.assertNotIn("content-encoding", board.request("GET", "/art/mainicon.png", headers={
            "Accept-Encoding": "gzip"}).headers)

    def site_with(self, files):
        folder = tempfile.mkdtemp(prefix="zumbra-site-")
        self.addCleanup(shutil.rmtree, folder)
        for name, data in {**SITE, **files}.items():
            os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        return folder


class LogTest(unittest.TestCase):
    """The board says when it starts and stops, and logs as many requests as it is told."""

    def test_a_line_at_start_and_at_stop(self):
        board = BoardServer(workers=3)
        self.addCleanup(board.stop)
        board.end()
        self.assertEqual(board.process.returncode, 0)
        log = board.log_text()
        started = re.search(TIME[2:] + r"zumbra-board (\S+): listening on "
                            r"127\.0\.0\.1:\d+, store (\S+), 3 judges", log)
        self.assertTrue(started, log)
        self.assertEqual(started.group(2), board.database)
        self.assertRegex(log, TIME + r"zumbra-board: stopping on SIGTERM\n")
        self.assertRegex(log, TIME + r"zumbra-board: stopped\n$")

    def test_request_logging_can_be_turned_down(self):
        for level, logged in [("all", {200, 404}), ("errors", {404}), ("none", set())]:
            with self.subTest(level):
                board = BoardServer(extra=["--log-requests", level])
                self.addCleanup(board.stop)
                board.request("GET", "/healthz")
                board.request("GET", "/nothing")
                board.end()
                found = {int(s) for s in re.findall(r"GET /\w+ (\d+) \d+ ms", board.log_text())}
                self.assertEqual(found, logged)

    def test_under_journald_the_journal_keeps_the_time(self):
        board = BoardServer()
        self.addCleanup(board.stop)
        board.end()
        # The same file again, opened anew: the stream journald would have given the board.
        stream = os.stat(board.log_path)
        with EnvironmentOf(JOURNAL_STREAM=f"{stream.st_dev}:{stream.st_ino}"):
            board.start()
        board.request("GET", "/healthz")
        board.end()
        lines = board.log_text().splitlines()
        self.assertIn("GET /healthz 200 0 ms", lines)
        self.assertTrue(all(line.startswith("zumbra-board") or line.startswith("GET ")
                            for line in lines), lines)

    def test_a_password_in_the_store_address_is_never_logged(self):
        from board_server import BOARD
        run = subprocess.run([BOARD, "--database", "postgresql://zumbra:hunter2@127.0.0.1:1/x",
                              "--secret-file", "/nonexistent/secret", "--listen", "127.0.0.1:0"],
                             capture_output=True, text=True, timeout=60)
        self.assertNotEqual(run.returncode, 0)
        self.assertNotIn("hunter2", run.stderr)


class EnvironmentOf:
    """The board's environment with some variables set, for one start."""

    def __init__(self, **variables):
        self.variables, self.before = variables, {}

    def __enter__(self):
        for name, value in self.variables.items():
            self.before[name] = os.environ.get(name)
            os.environ[name] = value

    def __exit__(self, *exc):
        for name, value in self.before.items():
            if value is None:
                os.environ.pop(name)
            else:
                os.environ[name] = value


class SystemdTest(unittest.TestCase):
    """As a Type=notify service: ready once it listens, the watchdog told while the I/O loop
    turns, and stopping said before it stops."""

    def test_the_board_tells_systemd_what_it_does(self):
        folder = tempfile.mkdtemp(prefix="zumbra-notify-")
        self.addCleanup(shutil.rmtree, folder)
        path = os.path.join(folder, "notify")
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.addCleanup(listener.close)
        listener.bind(path)
        listener.settimeout(30)
        with EnvironmentOf(NOTIFY_SOCKET=path, WATCHDOG_USEC="200000"):
            board = BoardServer()
        self.addCleanup(board.stop)
        messages = [listener.recv(4096).decode()]
        self.assertIn("READY=1", messages[0])
        self.assertIn(f"listening on 127.0.0.1:{board.port}", messages[0])
        # Half the watchdog's time apart: a few within a second.
        while sum("WATCHDOG=1" in m for m in messages) < 3:
            messages.append(listener.recv(4096).decode())
        board.process.terminate()
        while "STOPPING=1" not in messages[-1]:
            messages.append(listener.recv(4096).decode())
        board.end()


if __name__ == "__main__":
    unittest.main()
