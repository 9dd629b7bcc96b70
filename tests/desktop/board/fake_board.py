#!/usr/bin/python3
"""A stand-in for the score board in the window's tests: the board's calls, answered as a
board in one chosen mood, and a log of every request line.

    fake_board.py --log FILE [--port N] [--mood ok|slow|garbage|error|busy|refuse|front-NNN|deaf]

Prints the port it listens on, then serves until killed. In the mood "ok" a submission is
pending when it arrives and accepted when first asked about, with the score of its end line;
"slow" answers everything after 10 s, "garbage" with bytes that are no HTTP, "error" with 500,
"busy" with 429, "refuse" every submission with 400 and a reason, "front-NNN" every
submission with status NNN and a page of its own, as a proxy in front of a board would, and
"deaf" leaves every question about a submission's verdict unanswered. A replay sent again is
answered with its verdict, as the board does."""

import argparse
import hashlib
import http.server
import json
import re
import socketserver
import sys
import threading
import time

DAILY = {"date": time.strftime("%Y-%m-%d", time.gmtime()),
         "random": {"state": "0123456789abcdef", "increment": "00000000000000ff"}}


class Board:
    def __init__(self):
        self.lock = threading.Lock()
        self.players = {}      # id -> [token, name]
        self.submissions = []  # [player, text, score, polled]
        self.by_text = {}      # sha256 -> submission index


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def log(self):
        with open(self.server.log_path, "a") as log:
            log.write(f"{self.command} {self.path}\n")

    def answer(self, status, body):
        data = json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def verdict(self, number):
        return {"id": number, "status": "accepted", "score": self.server.board.submissions[number - 1][2],
                "ticks": 100, "ranks": {"all-time": 1, "week": 1}}

    def front(self, status):
        data = b"<html><body><h1>Not here</h1></body></html>"
        self.send_response(status)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def body(self):
        return self.rfile.read(int(self.headers.get("Content-Length", "0")))

    def player(self):
        match = re.fullmatch(r"Bearer (\d+):([0-9a-f]{64})", self.headers.get("Authorization", ""))
        board = self.server.board
        if match and board.players.get(int(match[1]), [None])[0] == match[2]:
            return int(match[1])
        return None

    def moody(self):
        mood = self.server.mood
        if mood == "slow":
            time.sleep(10)
        elif mood == "garbage":
            self.wfile.write(b"\x00\xffthis is no answer\r\n\r\n{{{")
            self.close_connection = True
            return True
        elif mood == "error":
            self.answer(500, {"error": "the board broke"})
            return True
        elif mood == "busy":
            self.answer(429, {"error": "too many"})
            return True
        return False

    def do_POST(self):
        self.log()
        body = self.body()
        if self.moody():
            return
        board = self.server.board
        with board.lock:
            if self.path == "/api/v1/players":
                new_id = len(board.players) + 1
                token = hashlib.sha256(f"t{new_id}".encode()).hexdigest()
                board.players[new_id] = [token, json.loads(body)["name"]]
                return self.answer(201, {"id": new_id, "token": token})
            if self.path == "/api/v1/submissions":
                if self.server.mood.startswith("front-"):
                    return self.front(int(self.server.mood[6:]))
                player = self.player()
                if player is None:
                    return self.answer(401, {"error": "who are you?"})
                if self.server.mood == "refuse":
                    return self.answer(400, {"error": "<b>not</b> a replay"})
                digest = hashlib.sha256(body).hexdigest()
                if digest in board.by_text:  # sent again: the verdict it has
                    return self.answer(202, self.verdict(board.by_text[digest]))
                score = int(body.decode().rstrip("\n").split("\n")[-1].split()[2])
                board.submissions.append([player, body, score, False])
                board.by_text[digest] = len(board.submissions)
                return self.answer(202, {"id": board.by_text[digest], "status": "pending"})
        self.answer(404, {"error": "no such call"})

    def do_PUT(self):
        self.log()
        body = self.body()
        if self.moody():
            return
        player = self.player()
        if player is None:
            return self.answer(401, {"error": "who are you?"})
        self.server.board.players[player][1] = json.loads(body)["name"]
        self.answer(200, {"id": player, "name": self.server.board.players[player][1]})

    def rows(self):
        board = self.server.board
        ranked = sorted(range(len(board.submissions)), key=lambda i: -board.submissions[i][2])
        return [{"rank": rank + 1, "name": board.players[board.submissions[i][0]][1],
                 "score": board.submissions[i][2], "ticks": 100,
                 "date": "2026-12-24T10:00:00Z", "replay": i + 1}
                for rank, i in enumerate(ranked)]

    def do_GET(self):
        self.log()
        if self.moody():
            return
        board = self.server.board
        with board.lock:
            match = re.fullmatch(r"/api/v1/submissions/(\d+)", self.path)
            if match and 0 < int(match[1]) <= len(board.submissions):
                if self.server.mood == "deaf":
                    self.close_connection = True
                    return None
                sub = board.submissions[int(match[1]) - 1]
                if not sub[3]:
                    sub[3] = True
                    return self.answer(200, {"id": int(match[1]), "status": "pending"})
                return self.answer(200, self.verdict(int(match[1])))
            match = re.fullmatch(r"/api/v1/replays/(\d+)\.zrp", self.path)
            if match and 0 < int(match[1]) <= len(board.submissions):
                data = board.submissions[int(match[1]) - 1][1]
                self.send_response(200)
                self.send_header("Content-Type", "text/plain")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                return self.wfile.write(data)
            match = re.fullmatch(r"/api/v1/boards/([a-z-]+)(/around/(\d+))?(\?.*)?", self.path)
            if match:
                rows = self.rows()
                answer = {"board": match[1], "total": len(rows), "entries": rows[:10]}
                if match[3] and int(match[3]) in board.players:
                    name = board.players[int(match[3])][1]
                    answer["rank"] = next((r["rank"] for r in rows if r["name"] == name), None)
                return self.answer(200, answer)
            if self.path == "/api/v1/daily":
                return self.answer(200, DAILY)
        self.answer(404, {"error": "no such call"})


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--mood", default="ok")
    args = parser.parse_args()
    server = Server(("127.0.0.1", args.port), Handler)
    server.log_path, server.mood, server.board = args.log, args.mood, Board()
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
