"""A game is its player's: every rewriting of an accepted game's file that plays the same game,
and a game cut from it and continued another way, is refused for a second player with the
first player's id and game, and is the first player's own game again when they send it;
honest daily games of one swarm both stand, and an untouched daily swarm is one game."""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_server import SIM, BoardServer, game_input, record  # noqa: E402

SEED = 4  # a game of some 530 ticks whose can is sent to the right edge at tick 27
CUT = 420


def record_script(script, seed, *extra):
    """The replay zumbra-sim records of `script` played on the start of `seed`."""
    with tempfile.TemporaryDirectory() as folder:
        path, replay = os.path.join(folder, "input.txt"), os.path.join(folder, "game.zrp")
        with open(path, "w") as f:
            f.write(script)
        subprocess.run([SIM, "--seed", str(seed), "--input", path, "--record", replay, *extra],
                       check=True, capture_output=True, timeout=120)
        with open(replay) as f:
            return f.read()


def lines_of(text, keep):
    return "".join(line + "\n" for line in text.split("\n") if line and keep(line))


def tick_of(line):
    return int(line.split(" ", 1)[0])


def copies(game):
    """(what, text) for each file of the same game, and a game that is the same until CUT."""
    checks_out = lines_of(game, lambda line: " check " not in line)
    upper = re.sub(r"^(\d+ check )(\w+)$", lambda m: m.group(1) + m.group(2).upper(), game,
                   flags=re.M)
    # The rules hold the can at 529, 40 pixels from the right edge.
    pushed = game.replace("\n27 move 529\n", "\n27 move 530\n", 1)
    continued = record_script(
        lines_of(game_input(SEED), lambda line: tick_of(line) <= CUT)
        + lines_of(game_input(SEED + 5), lambda line: tick_of(line) > CUT), SEED)
    return [("a comment line", game.replace("\n", "\n# my own game\n", 1)),
            ("CRLF line ends", game.replace("\n", "\r\n")),
            ("a blank line", game.replace("\n", "\n\n", 3)),
            ("upper-case hex", upper),
            ("no check lines", checks_out),
            ("a move the rules undo", pushed),
            (f"cut at tick {CUT} and continued", continued)]


class CopiesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.board = BoardServer()
        cls.addClassCleanup(cls.board.stop)
        cls.first, cls.game, cls.original = cls.board.accepted_game("author", SEED)
        cls.copies = copies(cls.game)

    def test_another_players_copies_are_refused_with_the_first_game(self):
        thief = self.board.add_player("thief")
        reason = f"the same game as player {self.first[0]}'s game {self.original}"
        for what, text in self.copies:
            with self.subTest(what):
                self.assertNotEqual(text, self.game)
                verdict = self.board.verdict(self.board.submit(thief, text)["id"])
                self.assertEqual((verdict["status"], verdict.get("reason")), ("rejected", reason))
        board = self.board.call("GET", "/api/v1/boards/all-time")
        self.assertEqual([e["replay"] for e in board["entries"]], [self.original])

    def test_the_first_players_own_copy_is_their_game_again(self):
        earlier = self.board.verdict(self.original)
        own_copy = self.game.replace("\n", "\n# played again\n", 1)
        for what, text in [("the same bytes", self.game), ("a comment line", own_copy)]:
            with self.subTest(what):
                sent = self.board.submit(self.first, text)
                verdict = self.board.verdict(sent["id"])
                if sent["id"] == self.original:
                    self.assertEqual(verdict, earlier)
                else:
                    self.assertEqual(verdict, {**earlier, "id": sent["id"],
                                               "same_as": self.original})


class DailyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.board = BoardServer()
        cls.addClassCleanup(cls.board.stop)
        today = cls.board.call("GET", "/api/v1/daily")
        random = today["random"]
        cls.daily = ("--daily", f"{today['date']}:{random['state']}:{random['increment']}")

    def test_two_honest_games_of_one_swarm_both_stand(self):
        games = [record(seed, *self.daily).text for seed in (31, 32)]
        sent = [self.board.submit(self.board.add_player(f"daily {n}"), game)["id"]
                for n, game in enumerate(games)]
        for submission in sent:
            verdict = self.board.verdict(submission)
            self.assertEqual(verdict["status"], "accepted", verdict)
        daily = self.board.call("GET", "/api/v1/boards/daily")
        self.assertLessEqual(set(sent), {e["replay"] for e in daily["entries"]})

    def test_the_untouched_swarm_is_one_game(self):
        untouched = record_script("", 0, *self.daily)
        first, second = self.board.add_player("idle"), self.board.add_player("idle too")
        game = self.board.submit(first, untouched)["id"]
        self.assertEqual(self.board.verdict(game)["status"], "accepted")
        # The same file is the same submission; one paused a moment is the same game.
        self.board.submit(second, untouched, expect=409)
        paused = record_script("50 pause\n50 pause\n", 0, *self.daily)
        self.assertNotEqual(paused, untouched)
        verdict = self.board.verdict(self.board.submit(second, paused)["id"])
        self.assertEqual((verdict["status"], verdict["reason"]),
                         ("rejected", f"the same game as player {first[0]}'s game {game}"))


if __name__ == "__main__":
    unittest.main()
