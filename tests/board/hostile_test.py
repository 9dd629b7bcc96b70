"""A hostile client gets a clear JSON refusal with the right status, costs bounded time, and
leaves nothing in the store: no player, no submission, no file outside the served list."""
import json
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_server import OUTSIDE, BoardServer, raw_exchange, record, status_of  # noqa: E402

MIB = 1 << 20


class HostileRequestsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.board = BoardServer()
        cls.addClassCleanup(cls.board.stop)
        cls.player = cls.board.add_player("first")
        cls.other = cls.board.add_player("second")
        cls.game = record(3).text
        cls.first = cls.board.submit(cls.player, cls.game)["id"]

    def json_body(self, path, body, content_type="application/json"):
        return self.board.request("POST", path, body, {"Content-Type": content_type})

    def auth(self, value):
        return {"Content-Type": "text/plain", "Authorization": value}

    def cases(self):
        """(what, request, status, words of the error) for each hostile request."""
        token = self.player[1]
        submit = lambda headers: self.board.request(  # noqa: E731
            "POST", "/api/v1/submissions", record(5).text.encode(), headers)
        players = "/api/v1/players"
        return [
            ("malformed JSON", lambda: self.json_body(players, b'{"name": "x"'), 400, "not JSON"),
            ("JSON that is not an object", lambda: self.json_body(players, b'["x"]'), 400, "name"),
            ("a name that is a number", lambda: self.json_body(players, b'{"name": 7}'), 400,
             "name"),
            ("an empty name", lambda: self.json_body(players, b'{"name": ""}'), 400,
             "at least one"),
            ("33 characters", lambda: self.json_body(players, ('{"name": "%s"}' % ("é" * 33))
                                                     .encode()), 400, "at most 32"),
            ("a control character", lambda: self.json_body(players, b'{"name": "a\\u0007b"}'),
             400, "control"),
            ("a line break", lambda: self.json_body(players, b'{"name": "a\\nb"}'), 400,
             "control"),
            ("text turned around", lambda: self.json_body(players, b'{"name": "\\u202egnp"}'),
             400, "control"),
            ("a name sent as a form", lambda: self.json_body(
                players, b"name=x", "application/x-www-form-urlencoded"), 415, "application/json"),
            ("a name sent as text", lambda: self.json_body(players, b'{"name": "x"}', "text/plain"),
             415, "application/json"),
            ("a name of no type", lambda: self.board.request("POST", players, b'{"name": "x"}'),
             415, "application/json"),
            ("a rename sent as a form", lambda: self.board.request(
                "PUT", f"/api/v1/players/{self.player[0]}", b"name=x",
                {"Content-Type": "multipart/form-data; boundary=x",
                 "Authorization": f"Bearer {self.player[0]}:{token}"}), 415, "application/json"),
            ("a missing token", lambda: submit({"Content-Type": "text/plain"}), 401, "Bearer"),
            ("a wrong token", lambda: submit(self.auth(f"Bearer {self.player[0]}:{'0' * 64}")),
             401, "do not match"),
            ("another player's token",
             lambda: submit(self.auth(f"Bearer {self.other[0]}:{token}")), 401, "do not match"),
            ("no player id", lambda: submit(self.auth(f"Bearer {token}")), 401, "Bearer"),
            ("a token of another scheme", lambda: submit(self.auth(f"Basic {self.player[0]}:{token}")),
             401, "Bearer"),
            ("a replay sent as JSON", lambda: self.board.request(
                "POST", "/api/v1/submissions", self.game.encode(),
                {"Content-Type": "application/json",
                 "Authorization": f"Bearer {self.player[0]}:{token}"}), 415, "text/plain"),
            ("renaming another player", lambda: self.board.request(
                "PUT", f"/api/v1/players/{self.other[0]}", b'{"name": "mine"}',
                {"Content-Type": "application/json",
                 "Authorization": f"Bearer {self.player[0]}:{token}"}), 403, "only themselves"),
            ("an unknown board", lambda: self.board.request("GET", "/api/v1/boards/monthly"), 404,
             "no board named monthly"),
            ("limit 0", lambda: self.board.request("GET", "/api/v1/boards/all-time?limit=0"), 400,
             "limit"),
            ("limit 101", lambda: self.board.request("GET", "/api/v1/boards/week?limit=101"), 400,
             "limit"),
            ("a limit in words", lambda: self.board.request("GET", "/api/v1/boards/daily?limit=ten"),
             400, "limit"),
            ("a negative offset", lambda: self.board.request("GET", "/api/v1/boards/all-time?offset=-1"),
             400, "offset"),
            ("an unknown call", lambda: self.board.request("GET", "/api/v1/scores"), 404, "nothing"),
            ("an unknown submission", lambda: self.board.request("GET", "/api/v1/submissions/99999"),
             404, "no submission"),
            ("an unknown replay", lambda: self.board.request("GET", "/api/v1/replays/99999.zrp"),
             404, "no replay"),
            ("a submission id past 64 bits", lambda: self.board.request(
                "GET", "/api/v1/submissions/99999999999999999999999"), 404, "nothing"),
        ] + [(f"the path {path}", lambda path=path: self.board.request("GET", path), 404, "nothing")
             for path in ["/../outside.txt", "/%2e%2e/outside.txt", "/art/../../outside.txt",
                          "/board/../../outside.txt", "/art/%2e%2e/%2e%2e/outside.txt",
                          "/..%2foutside.txt", "/art/", "/art"]]

    def test_each_hostile_request_is_refused_and_stores_nothing(self):
        for what, send, status, words in self.cases():
            with self.subTest(what):
                answer = send()
                self.assertEqual(answer.status, status, answer.body)
                self.assertIn(words, answer.json()["error"])
                self.assertNotIn(OUTSIDE.strip(), answer.body)
        # The store's ids come one after another: the next player and submission follow at
        # once on those made before the table, so the table added neither.
        self.assertEqual(self.board.add_player("after")[0], self.other[0] + 1)
        self.assertEqual(self.board.submit(self.other, record(7).text)["id"], self.first + 1)

    def test_a_body_over_1_mib_or_of_no_length_is_refused_before_it_is_read(self):
        token = f"Bearer {self.player[0]}:{self.player[1]}"
        head = ("POST /api/v1/submissions HTTP/1.1\r\nHost: board\r\nContent-Type: text/plain\r\n"
                f"Authorization: {token}\r\nContent-Length: {MIB + 1}\r\n\r\n").encode()
        # Only the head is sent: an answer proves the board did not wait for the body.
        answer = raw_exchange(self.board.port, head)
        self.assertEqual(status_of(answer), 413, answer[:200])
        self.assertIn(b'"error"', answer)
        chunked = ("POST /api/v1/submissions HTTP/1.1\r\nHost: board\r\nContent-Type: text/plain\r\n"
                   f"Authorization: {token}\r\nTransfer-Encoding: chunked\r\n\r\n").encode()
        # A body of no declared length could grow without end; it is refused unread.
        answer = raw_exchange(self.board.port, chunked + b"10\r\n" + b"#" * 16)
        self.assertEqual(status_of(answer), 411, answer[:200])
        self.assertIn(b"Content-Length", answer)

    def test_a_client_that_stops_sending_is_dropped(self):
        for what, data in [("in its head", b"POST /api/v1/players HTTP/1.1\r\nHost: bo"),
                           ("in its body", b"POST /api/v1/players HTTP/1.1\r\nHost: board\r\n"
                            b"Content-Type: application/json\r\nContent-Length: 40\r\n\r\n"
                            b'{"name": "slo')]:
            with self.subTest(what):
                started = time.monotonic()
                # The board closes the connection (perhaps after a refusal) on its own; a
                # board that waited for ever would leave the socket's own timeout to fail this.
                answer = raw_exchange(self.board.port, data, wait=60)
                self.assertIn(status_of(answer), (None, 400, 408), answer[:200])
                self.assertLess(time.monotonic() - started, 60)

    def test_names_of_markup_and_sql_are_kept_as_text(self):
        names = ["<script>alert(1)</script>", "Robert'); DROP TABLE players;--",
                 "\" OR 1=1 --", "  spaced  ", "名前 ☃ 🐝", "&amp; <b>"]
        for seed, name in enumerate(names, start=20):
            with self.subTest(name):
                player = self.board.add_player(name)
                renamed = self.board.call("PUT", f"/api/v1/players/{player[0]}", {"name": name},
                                          player)
                self.assertEqual(renamed["name"], name)
                submitted = self.board.submit(player, record(seed).text)["id"]
                self.assertEqual(self.board.verdict(submitted)["status"], "accepted")
                around = self.board.call("GET", f"/api/v1/boards/all-time/around/{player[0]}")
                row = [e for e in around["entries"] if e["replay"] == submitted]
                self.assertEqual([e["name"] for e in row], [name])


class RateLimitTest(unittest.TestCase):
    """On a board of its own, so no other suite's calls have spent the buckets."""

    PLAYER_BURST = 10  # docs/board.md: ten submissions at once, then one every 30 s
    RENAME_BURST = 30  # docs/board.md: 30 renames at once from one address, then one a minute

    @classmethod
    def setUpClass(cls):
        cls.board = BoardServer()
        cls.addClassCleanup(cls.board.stop)

    def test_submissions_past_the_players_limit_wait_and_are_not_stored(self):
        player, other = self.board.add_player("eager"), self.board.add_player("patient")
        game = record(4).text
        # Each copy differs by a comment line, so each is a submission of its own.
        copies = [game.replace("\n", f"\n# copy {n}\n", 1) for n in range(self.PLAYER_BURST + 1)]
        sent = [self.board.submit(player, copy)["id"] for copy in copies[:-1]]
        answer = self.board.request(
            "POST", "/api/v1/submissions", copies[-1].encode(),
            {"Content-Type": "text/plain", "Authorization": f"Bearer {player[0]}:{player[1]}"})
        self.assertEqual(answer.status, 429, answer.body)
        self.assertGreaterEqual(int(answer.headers["retry-after"]), 1)
        # Refused by the player's rate, or by their ten games waiting should none be judged yet.
        self.assertRegex(answer.json()["error"], "too many|games waiting")
        # Had the refused copy been kept, it would now be the first player's, and refused at
        # once; it is taken, and judged the first player's game. Two judges may take the first
        # copies at once: whichever was accepted is the game.
        original = next(i for i in sent if "same_as" not in self.board.verdict(i))
        verdict = self.board.verdict(self.board.submit(other, copies[-1])["id"])
        self.assertEqual(verdict["reason"],
                         f"the same game as player {player[0]}'s game {original}")

    def test_renames_past_an_addresss_limit_wait(self):
        player = self.board.add_player("fickle")
        rename = lambda n: self.board.request(  # noqa: E731
            "PUT", f"/api/v1/players/{player[0]}", json.dumps({"name": f"name {n}"}).encode(),
            {"Content-Type": "application/json",
             "Authorization": f"Bearer {player[0]}:{player[1]}"})
        for n in range(self.RENAME_BURST):
            self.assertEqual(rename(n).status, 200)
        answer = rename(self.RENAME_BURST)
        self.assertEqual(answer.status, 429, answer.body)
        self.assertGreaterEqual(int(answer.headers["retry-after"]), 1)


class ForwardedAddressTest(unittest.TestCase):
    """Behind the operator's proxy each client has its own buckets; a client's own
    X-Forwarded-For, not sent through that proxy, changes nothing."""

    ADDRESS_BURST = 30  # docs/board.md: 30 new players at once from one address

    def new_player(self, board, forwarded):
        return board.request("POST", "/api/v1/players", b'{"name": "crowd"}',
                             {"Content-Type": "application/json", "X-Forwarded-For": forwarded})

    def spend_burst(self, board, forwarded):
        for _ in range(self.ADDRESS_BURST):
            self.assertEqual(self.new_player(board, forwarded).status, 201)
        self.assertEqual(self.new_player(board, forwarded).status, 429)

    def test_a_trusted_proxy_keeps_its_clients_apart(self):
        board = BoardServer(extra=["--trusted-proxies", "127.0.0.1"])
        self.addCleanup(board.stop)
        self.spend_burst(board, "198.51.100.1")
        self.assertEqual(self.new_player(board, "198.51.100.2").status, 201)
        # A client naming someone else before the proxy's hop is still itself.
        self.assertEqual(self.new_player(board, "198.51.100.2, 198.51.100.1").status, 429)

    def test_an_ipv6_host_is_one_client_for_its_whole_slash_64(self):
        board = BoardServer(extra=["--trusted-proxies", "127.0.0.1"])
        self.addCleanup(board.stop)
        self.spend_burst(board, "2001:db8:1:2::1")
        self.assertEqual(self.new_player(board, "2001:db8:1:2:ffff:ffff:ffff:ffff").status, 429)
        self.assertEqual(self.new_player(board, "2001:db8:1:3::1").status, 201)

    def test_without_one_the_header_is_not_believed(self):
        board = BoardServer()
        self.addCleanup(board.stop)
        self.spend_burst(board, "198.51.100.1")
        self.assertEqual(self.new_player(board, "198.51.100.2").status, 429)


if __name__ == "__main__":
    unittest.main()
