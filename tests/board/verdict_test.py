"""The board ranks exactly what the core computes from a replay: a true game is accepted with
its own score and ranked among the others, and a replay changed anywhere, in its input or
its start, is rejected with the reason that names what is wrong."""
import datetime
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_server import BoardServer, record  # noqa: E402

V1_REPLAY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../sim/replays/window_game.zrp")


def replace_line(text, pattern, make):
    """`text` with the first line matching `pattern` replaced by make(match)."""
    lines = text.split("\n")
    for i, line in enumerate(lines):
        found = re.fullmatch(pattern, line)
        if found:
            lines[i] = make(found)
            return "\n".join(lines)
    raise AssertionError(f"no line {pattern}")


def insert_after(text, pattern, line):
    return replace_line(text, pattern, lambda found: found.group(0) + "\n" + line)


class VerdictTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.board = BoardServer(workers=3)
        cls.addClassCleanup(cls.board.stop)
        cls.today = cls.board.call("GET", "/api/v1/daily")

    def test_a_daily_game_stands_on_todays_daily_board(self):
        random = self.today["random"]
        game = record(11, "--daily", f"{self.today['date']}:{random['state']}:{random['increment']}")
        player = self.board.add_player("daily")
        submission = self.board.submit(player, game.text)["id"]
        verdict = self.board.verdict(submission)
        self.assertEqual((verdict["status"], verdict["score"]), ("accepted", game.score))
        self.assertEqual(verdict["ranks"]["daily"], 1)
        daily = self.board.call("GET", "/api/v1/boards/daily")
        self.assertEqual([e["replay"] for e in daily["entries"]], [submission])
        around = self.board.call("GET", f"/api/v1/boards/daily/around/{player[0]}")
        self.assertEqual([e["replay"] for e in around["entries"]], [submission])
        self.assertEqual(around["rank"], 1)

    def test_one_changed_input_line_is_rejected_at_the_first_check_after_it(self):
        game = record(5)
        # The can sent elsewhere just before the check of tick 200.
        changed = replace_line(game.text, r"200 move (\d+)",
                               lambda found: f"200 move {40 if int(found.group(1)) > 280 else 520}")
        player = self.board.add_player("changed input")
        verdict = self.board.verdict(self.board.submit(player, changed)["id"])
        self.assertEqual(verdict["status"], "rejected")
        self.assertEqual(verdict["reason"], "the world differs from the recording at tick 200")

    def test_forged_starts_are_rejected_with_their_reasons(self):
        game = record(8).text
        yesterday = (datetime.date.fromisoformat(self.today["date"]) -
                     datetime.timedelta(days=1)).isoformat()
        with open(V1_REPLAY) as f:
            v1 = f.read()
        cases = [
            ("a score at the start", replace_line(game, r"world Score 0", lambda _: "world Score 50"),
             "the start is not a New Game: Score is 50"),
            ("another generator after New Game",
             replace_line(game, r"random (\w+) (\w+)",
                          lambda m: f"random {int(m.group(1), 16) ^ 1:016x} {m.group(2)}"),
             "the start is not a New Game"),
            ("another generator before New Game",
             replace_line(game, r"before-random (\w+) (\w+)",
                          lambda m: f"before-random {'0' * 16} {m.group(2)}"),
             "the start is not a New Game"),
            ("a version 1 replay", v1, "version 1 replays lack their start; record the game again"),
            ("another playfield", record(8, "--width", "600", "--height", "400").text,
             "not the standard 569 x 385 playfield"),
            ("yesterday's daily swarm", insert_after(game, r"playfield .*", f"daily {yesterday}"),
             "not today's daily swarm"),
            ("today's date on a game of another start",
             insert_after(game, r"playfield .*", f"daily {self.today['date']}"),
             "not today's daily swarm"),
            ("a score table play cannot make",
             replace_line(game, r"carry BeeScoreTable .*",
                          lambda _: "carry BeeScoreTable 10 20 40 80 160 640"), "line "),
            ("not a replay", "a high score of 99999\n", "not a replay file"),
        ]
        player = self.board.add_player("forger")
        for what, text, reason in cases:
            with self.subTest(what):
                verdict = self.board.verdict(self.board.submit(player, text)["id"])
                self.assertEqual(verdict["status"], "rejected")
                self.assertIn(reason, verdict["reason"])
        board = self.board.call("GET", f"/api/v1/boards/all-time/around/{player[0]}")
        self.assertEqual(board["entries"], [])
        self.assertNotIn("rank", board)


class RankingTest(unittest.TestCase):
    """On a board of its own, so its ranks are those of its games alone."""

    @classmethod
    def setUpClass(cls):
        cls.board = BoardServer(workers=3)
        cls.addClassCleanup(cls.board.stop)

    def test_games_are_accepted_with_the_cores_score_and_ranked_by_it(self):
        games = [record(seed) for seed in (1, 2, 6, 9)]
        self.assertEqual(len({game.score for game in games}), len(games), "seeds of one score")
        players = [self.board.add_player(f"model {n}") for n in range(len(games))]
        ids = [self.board.submit(player, game.text)["id"] for player, game in zip(players, games)]
        by_score = sorted(range(len(games)), key=lambda n: -games[n].score)
        for n, (game, submission) in enumerate(zip(games, ids)):
            with self.subTest(game=n):
                verdict = self.board.verdict(submission)
                rank = by_score.index(n) + 1
                self.assertEqual(verdict, {"id": submission, "status": "accepted",
                                           "score": game.score, "ticks": game.ticks(),
                                           "ranks": {"all-time": rank, "week": rank}})
                replay = self.board.request("GET", f"/api/v1/replays/{submission}.zrp")
                self.assertEqual(replay.body, game.text.encode())
                self.assertTrue(replay.headers["content-type"].startswith("text/plain"))
        board = self.board.call("GET", "/api/v1/boards/all-time?limit=2&offset=1")
        self.assertEqual([(e["rank"], e["score"], e["replay"]) for e in board["entries"]],
                         [(r + 1, games[n].score, ids[n])
                          for r, n in enumerate(by_score) if r in (1, 2)])
        self.assertEqual(board["total"], len(games))
        self.assertRegex(board["entries"][0]["date"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        # The same game again is the same submission, answered with the verdict it has, so a
        # client whose first answer was lost learns it at once; from another player it is refused.
        self.assertEqual(self.board.submit(players[0], games[0].text),
                         self.board.verdict(ids[0]))
        self.board.submit(players[1], games[0].text, expect=409)

    def test_a_rejected_game_sent_again_is_answered_with_its_reason(self):
        game = record(3).text.replace("world Score 0", "world Score 50", 1)
        player = self.board.add_player("sent twice")
        first = self.board.verdict(self.board.submit(player, game)["id"])
        self.assertEqual(first["status"], "rejected")
        self.assertEqual(self.board.submit(player, game), first)


if __name__ == "__main__":
    unittest.main()
