"""What a connection may cost the board, tried over real sockets on 127.0.0.1 as an attacker
would: connections that drip, stay silent or sit idle never keep a normal client's /healthz
from answering within a second; heads, bodies and lengths past the limits are refused without
the body being read; a path is never a log line of its own; ranges are ignored."""
import os
import resource
import socket
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_process import client_address  # noqa: E402
from board_server import BoardServer, record, status_of, wait_for  # noqa: E402
from board_server import raw_exchange as exchange  # noqa: E402

PER_CLIENT = 64  # docs/board.md: connections one address may hold at once
HEALTHY_WITHIN = 1.0
HEAD_WITHIN, IDLE_WITHIN = 10, 5
MIB = 1 << 20


def connect(port, source="127.0.0.1"):
    s = socket.create_connection(("127.0.0.1", port), timeout=30, source_address=(source, 0))
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return s


def closed_by_board(s, within):
    """True when the board closes `s` (or resets it) within `within` seconds."""
    s.settimeout(within)
    try:
        while s.recv(4096):
            pass
        return True
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


class Attack:
    """Connections held open in one way while the test looks at the board: "drip" sends a
    head a byte at a time, "silent" sends nothing, "idle" asks once and then waits."""

    def __init__(self, port, kind, count, sources):
        self.port, self.kind, self.stop = port, kind, threading.Event()
        self.sockets = []
        for n in range(count):
            s = connect(port, sources[n % len(sources)])
            if kind == "idle":
                s.sendall(b"GET /healthz HTTP/1.1\r\nHost: board\r\n\r\n")
                s.recv(4096)
            self.sockets.append(s)
        self.dripper = threading.Thread(target=self.drip, daemon=True)
        if kind == "drip":
            self.dripper.start()

    def drip(self):
        head = b"GET /healthz HTTP/1.1\r\nHost: board\r\nX-Slow: " + b"a" * 4000
        for byte in head:
            for s in self.sockets:
                try:
                    s.send(bytes([byte]))
                except OSError:
                    pass
            if self.stop.wait(1):
                return

    def end(self):
        self.stop.set()
        for s in self.sockets:
            s.close()


class ConnectionCostTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 8192), hard))
        cls.board = BoardServer()
        cls.addClassCleanup(cls.board.stop)

    def healthz_seconds(self, path="/healthz"):
        """How long a normal client waits for `path`'s answer."""
        started = time.monotonic()
        answer = exchange(self.board.port, f"GET {path} HTTP/1.1\r\nHost: board\r\n"
                                           "Connection: close\r\n\r\n".encode())
        self.assertEqual(status_of(answer), 200, answer[:200])
        return time.monotonic() - started

    def test_held_connections_never_keep_others_waiting(self):
        silent_sources = [client_address(100 + n) for n in range(1000 // (PER_CLIENT - 1) + 1)]
        cases = [("64 dripping connections", "drip", 64, [client_address(10)]),
                 ("1,000 silent connections", "silent", 1000, silent_sources),
                 ("16 idle keep-alive connections", "idle", 16, [client_address(11)])]
        for what, kind, count, sources in cases:
            with self.subTest(what):
                attack = Attack(self.board.port, kind, count, sources)
                try:
                    # Looked at for longer than a head or an idle connection may last, so
                    # the board must have dropped them on its own meanwhile too.
                    deadline = time.monotonic() + 3
                    while time.monotonic() < deadline:
                        self.assertLess(self.healthz_seconds(), HEALTHY_WITHIN)
                        self.assertLess(self.healthz_seconds("/metrics"), HEALTHY_WITHIN)
                    limit = IDLE_WITHIN if kind == "idle" else HEAD_WITHIN
                    self.assertTrue(closed_by_board(attack.sockets[0], limit + 5),
                                    "the board never closed the connection")
                finally:
                    attack.end()

    def test_a_client_past_its_connections_is_closed_at_once(self):
        source = client_address(20)
        held = [connect(self.board.port, source) for _ in range(PER_CLIENT)]
        try:
            # The first 64 are kept: each still answers.
            held[0].sendall(b"GET /healthz HTTP/1.1\r\nHost: board\r\n\r\n")
            self.assertEqual(status_of(held[0].recv(4096)), 200)
            extra = connect(self.board.port, source)
            self.assertTrue(closed_by_board(extra, 5))
            extra.close()
            # Another address is another client.
            self.assertEqual(status_of(exchange(self.board.port, b"GET /healthz HTTP/1.1\r\n"
                             b"Connection: close\r\n\r\n", client_address(21))), 200)
        finally:
            for s in held:
                s.close()
        metrics = wait_for(lambda: (m := self.board.request("GET", "/metrics").body.decode())
                           and 'refused_per_client"} 0' not in m and m, 10, "the refusal's count")
        self.assertRegex(metrics, r'zumbra_connections_total\{outcome="refused_per_client"\} [1-9]')


class RefusedRequestsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.board = BoardServer()
        cls.addClassCleanup(cls.board.stop)
        cls.player, cls.game, cls.replay = cls.board.accepted_game("ranged", 9)

    def metrics(self):
        return self.board.request("GET", "/metrics").body.decode()

    def head(self, method, path, *lines):
        return (f"{method} {path} HTTP/1.1\r\nHost: board\r\n" +
                "".join(line + "\r\n" for line in lines) + "\r\n").encode()

    def test_each_request_past_a_limit_is_refused_and_closed(self):
        auth = f"Authorization: Bearer {self.player[0]}:{self.player[1]}"
        submit = lambda *lines: self.head("POST", "/api/v1/submissions",  # noqa: E731
                                          "Content-Type: text/plain", auth, *lines)
        cases = [
            ("two Content-Length lines that agree", submit("Content-Length: 5",
                                                           "Content-Length: 5") + b"hello", 400),
            ("two that differ", submit("Content-Length: 5", "Content-Length: 6") + b"hello!", 400),
            ("a list of lengths", submit("Content-Length: 5, 5") + b"hello", 400),
            ("a head of 9 KiB", self.head("GET", "/healthz", "X-Pad: " + "a" * 9216), 431),
            # Only the head is sent: an answer proves the board did not wait for the body.
            ("a body of 2 MiB", submit(f"Content-Length: {2 * MIB}"), 413),
            ("a newline in the path", self.head("GET", "/api/v1/boards/a%0aGET%20/forged"), 400),
            ("an escape in the path", self.head("GET", "/%1b[31mred"), 400),
            ("a path of no slash", self.head("GET", "healthz"), 400),
            ("a broken escape", self.head("GET", "/%zz"), 400),
        ]
        for what, data, status in cases:
            with self.subTest(what):
                answer = exchange(self.board.port, data)
                self.assertEqual(status_of(answer), status, answer[:300])
                self.assertIn(b'"error"', answer)
                self.assertIn(b"Connection: close", answer)

    def test_a_client_may_hold_4_mib_of_bodies_at_once(self):
        """Each declared body is set aside whole before its first byte; a client past its
        share is told to come back, and everyone else is served."""
        source = client_address(30)
        head = self.head("POST", "/api/v1/submissions", "Content-Type: text/plain",
                         f"Content-Length: {MIB}")
        held = []
        try:
            for _ in range(4):
                held.append(connect(self.board.port, source))
                held[-1].sendall(head + b"#")
            # The four wait for the rest of their bodies, the board holding room for them.
            wait_for(lambda: f"zumbra_held_bytes {4 * MIB}\n" in self.metrics(), 10,
                     "room held for four bodies")
            answer = exchange(self.board.port, head, source)
            self.assertEqual(status_of(answer), 429, answer[:300])
            self.assertIn(b"Retry-After", answer)
            player = self.board.add_player("honest")
            self.board.submit(player, record(10).text)
        finally:
            for s in held:
                s.close()
        # Given back as the connections end.
        wait_for(lambda: status_of(exchange(self.board.port, self.head(
            "POST", "/api/v1/players", "Content-Type: application/json",
            "Content-Length: 12") + b'{"name":"x"}', source)) == 201, 10, "room again")

    def test_a_path_is_logged_escaped(self):
        exchange(self.board.port, self.head("GET", "/api/v1/boards/a%0aGET%20/forged"))
        log = wait_for(lambda: "%0AGET" in self.board.log_text() and self.board.log_text(), 10,
                       "the refused path's line")
        self.assertIn("GET /api/v1/boards/a%0AGET%20/forged 400", log)
        self.assertNotRegex(log, r"\nGET /forged")

    def test_ranges_are_ignored(self):
        ranges = ",".join(["0-"] * 200)
        answer = self.board.request("GET", f"/api/v1/replays/{self.replay}.zrp",
                                    headers={"Range": f"bytes={ranges}"})
        self.assertEqual(answer.status, 200)
        self.assertEqual(answer.body, self.game.encode())
        self.assertNotIn("content-range", answer.headers)


if __name__ == "__main__":
    unittest.main()
