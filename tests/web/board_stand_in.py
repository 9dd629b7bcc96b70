"""A stand-in score board for the page's tests: the built site at / and the board's API under
/api/v1 answering as the board does, or, once told, with garbage, with 500, or only after ten
seconds, and to a submission as a test tells it. Every API request is kept so a test can see
what the page sent."""
import contextlib
import functools
import http.server
import json
import os
import secrets
import threading
import time
import unittest

from selenium.webdriver.common.by import By

from page_driver import QuietHandler, chromium, quit_chromium

DAILY = {"date": time.strftime("%Y-%m-%d", time.gmtime()),
         "random": {"state": "0123456789abcdef", "increment": "fedcba9876543211"}}
SLOW_SECONDS = 10
GARBAGE = bytes(range(256)) * 4096  # 1 MiB that is no JSON
DROP = "drop"  # a submission_answer that closes the connection without a word


class Board:
    """What the stand-in knows: its players, the submissions it took, and how it answers now
    ("board", "garbage", "error" or "slow"). `reason`, when set, rejects every submission;
    `submission_answer`, when set, is the answer to every submission of a known player:
    (status, body[, content type]) or DROP. reset() forgets it all, and a slow request of
    before then changes nothing."""

    def __init__(self):
        self.lock = threading.Lock()
        self.generation = 0
        self.reset()

    def reset(self):
        with self.lock:
            self.generation += 1
        self.daily = json.loads(json.dumps(DAILY))
        self.mode = "board"
        self.reason = None
        self.submission_answer = None
        self.requests = []
        self.players = {}
        self.last_player = 0
        self.submissions = []

    def submitted(self):
        with self.lock:
            return list(self.submissions)

    def paths(self):
        with self.lock:
            return [f"{method} {path}" for method, path, _, _ in self.requests]


def final_score(text):
    ends = [line.split() for line in text.splitlines() if line.startswith("end ")]
    return int(ends[-1][2]), int(ends[-1][1])


class BoardHandler(QuietHandler):
    def board(self):
        return self.server.board

    def do_GET(self):
        if self.path.startswith("/api/"):
            self.api("GET", b"")
        else:
            super().do_GET()

    def do_POST(self):
        self.api("POST", self.rfile.read(int(self.headers.get("Content-Length", 0))))

    def do_PUT(self):
        self.api("PUT", self.rfile.read(int(self.headers.get("Content-Length", 0))))

    def answer(self, status, body, type_="application/json"):
        data = body if isinstance(body, bytes) else json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", type_)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def api(self, method, body):
        board = self.board()
        with board.lock:
            board.requests.append((method, self.path, self.headers.get("Authorization"), body))
            mode = board.mode
            generation = board.generation
        if mode == "slow":
            time.sleep(SLOW_SECONDS)
            if board.generation != generation:
                return self.answer(503, {"error": "that was another test's"})
        elif mode == "garbage":
            return self.answer(200, GARBAGE)
        elif mode == "error":
            return self.answer(500, b"<html>Internal Server Error</html>", "text/html")
        routed = self.route(method, self.path, body)
        if routed == DROP:
            self.close_connection = True
            return None
        self.answer(*routed)

    def route(self, method, path, body):
        board = self.board()
        with board.lock:
            if method == "GET" and path == "/api/v1/daily":
                return 200, board.daily
            if method == "POST" and path == "/api/v1/players":
                board.last_player += 1
                player_id = board.last_player
                token = secrets.token_hex(32)
                board.players[player_id] = {"name": json.loads(body)["name"], "token": token}
                return 201, {"id": player_id, "token": token}
            if method == "PUT" and path.startswith("/api/v1/players/"):
                player_id = int(path.rsplit("/", 1)[1])
                board.players[player_id]["name"] = json.loads(body)["name"]
                return 200, {"id": player_id, "name": board.players[player_id]["name"]}
            if method == "POST" and path == "/api/v1/submissions":
                if self.headers.get("Authorization") not in [
                        f"Bearer {i}:{p['token']}" for i, p in board.players.items()]:
                    return 401, {"error": "that player and token do not match"}
                if board.submission_answer is not None:
                    return board.submission_answer
                text = body.decode()
                board.submissions.append({"auth": self.headers.get("Authorization"), "text": text})
                return 202, {"id": len(board.submissions), "status": "pending"}
            if method == "GET" and path.startswith("/api/v1/submissions/"):
                number = int(path.rsplit("/", 1)[1])
                if board.reason is not None:
                    return 200, {"id": number, "status": "rejected", "reason": board.reason}
                score, ticks = final_score(board.submissions[number - 1]["text"])
                return 200, {"id": number, "status": "accepted", "score": score, "ticks": ticks,
                             "ranks": {"all-time": number, "week": 1, "daily": 2}}
        return 404, {"error": "no such thing"}


@contextlib.contextmanager
def stand_in_board(site):
    """Serves `site` with the stand-in's API beside it; yields (base URL, Board)."""
    board = Board()
    handler = functools.partial(BoardHandler, directory=os.path.abspath(site))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    server.board = board
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}/", board
    finally:
        server.shutdown()
        server.server_close()


class StandInPageCase(unittest.TestCase):
    """The page of SITE in one chromium for the whole class, served beside a stand-in board
    that forgets what it was sent before each case."""

    SITE = None

    @classmethod
    def setUpClass(cls):
        cls.serving = stand_in_board(cls.SITE)
        cls.url, cls.board = cls.serving.__enter__()
        cls.driver = chromium()

    @classmethod
    def tearDownClass(cls):
        quit_chromium(cls.driver)
        cls.serving.__exit__(None, None, None)

    def setUp(self):
        self.board.reset()

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def element(self, id_):
        return self.driver.find_element(By.ID, id_)
