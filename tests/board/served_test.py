"""Besides its API the board serves the game page from --site and the board page built into
it, each file with its own type and the board page under a policy that runs no inline script;
it reports its health and metrics, and logs each request in one line without the client's
address or the query, one it cannot read as unreadable."""
import os
import re
import socket
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_server import SITE, BoardServer, record, wait_for  # noqa: E402

PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../src/board/page")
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
        # A replay to watch is named in the query; the page is the same.
        for path in ["/", "/?replay=/api/v1/replays/1.zrp"]:
            with self.subTest(path):
                answer = self.assert_served(path, SITE["index.html"], "text/html")
                self.assertNotIn("content-security-policy", answer.headers)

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
                     'zumbra_requests_total{status="201"} 1',
                     'zumbra_requests_total{status="202"} 1']:
            with self.subTest(line):
                self.assertIn(line + "\n", metrics)
        # Each request's line is written by the thread that served it, so they may come in
        # any order: wait for all of them.
        lines = [r"\nGET /api/v1/boards/all-time 200 \d+ ms\n",
                 r"\nPOST /api/v1/submissions 202 \d+ ms\n", r"\nGET /metrics 200 \d+ ms\n"]
        log = wait_for(lambda: all(re.search(line, self.board.log_text()) for line in lines)
                       and self.board.log_text(), 10, "the log of every request")
        # Past the first line, which says where the board listens.
        self.assertNotIn("127.0.0.1", log.split("\n", 1)[1])

    def test_a_request_it_cannot_read_is_logged_as_such(self):
        # The first bytes of a TLS greeting, as a client told https:// sends to a plain board.
        with socket.create_connection(("127.0.0.1", self.board.port), timeout=10) as tls:
            tls.sendall(bytes([0x16, 0x03, 0x01, 0x00, 0xc8, 0x01]) + bytes(60) + b"\r\n\r\n")
            tls.recv(4096)
        log = wait_for(lambda: "\n(unreadable request) 400\n" in self.board.log_text()
                       and self.board.log_text(), 10, "the unreadable request's line")
        self.assertNotRegex(log, r"\n +400 ")


if __name__ == "__main__":
    unittest.main()
