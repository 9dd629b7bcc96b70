"""The operator's commands act on the board a server is serving: a hidden game leaves every
board and its replay is no longer served until shown again, reverify finds exactly the games
the core no longer scores as stored, the daily secret outlives a restart, the database's
files are the owner's alone, and a wrong command line is refused with one line and exit
status 2."""
import os
import sqlite3
import stat
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_server import BOARD, BoardServer, record, wait_for  # noqa: E402

# A board process learns of a change another process made within a second.
SEEN_WITHIN = 5


class OperatorCommandsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.board = BoardServer()
        cls.addClassCleanup(cls.board.stop)
        games = [record(seed) for seed in (1, 2)]
        cls.best, cls.second = sorted(games, key=lambda game: -game.score)
        cls.ids = []
        for n, game in enumerate((cls.best, cls.second)):
            player = cls.board.add_player(f"player {n}")
            submission = cls.board.submit(player, game.text)["id"]
            assert cls.board.verdict(submission)["status"] == "accepted"
            cls.ids.append(submission)

    def shown(self):
        board = self.board.call("GET", "/api/v1/boards/all-time")
        return [(e["rank"], e["replay"]) for e in board["entries"]]

    def assert_shown(self, rows):
        """The serving board comes to show `rows`: the command changed the store from a
        process of its own."""
        wait_for(lambda: self.shown() == rows, SEEN_WITHIN, f"the board shows {rows}")

    def test_a_hidden_game_leaves_the_boards_until_shown_again(self):
        best, second = self.ids
        hidden = self.board.command("hide", str(best), "--reason", "played by a bot")
        self.assertEqual(hidden.returncode, 0, hidden.stderr)
        self.assert_shown([(1, second)])
        self.assertEqual(self.board.request("GET", f"/api/v1/replays/{best}.zrp").status, 404)
        shown = self.board.call("GET", f"/api/v1/submissions/{best}")
        self.assertEqual((shown["hidden"], shown["reason"]), (True, "played by a bot"))
        self.assertEqual(self.board.command("unhide", str(best)).returncode, 0)
        self.assert_shown([(1, best), (2, second)])
        replay = self.board.request("GET", f"/api/v1/replays/{best}.zrp")
        self.assertEqual(replay.body, self.best.text.encode())

    def test_hiding_what_is_not_an_accepted_game_fails(self):
        for args in (["hide", "9999", "--reason", "gone"], ["unhide", "9999"]):
            with self.subTest(args[0]):
                run = self.board.command(*args)
                self.assertEqual(run.returncode, 1)
                self.assertIn("no accepted submission 9999", run.stdout)

    def test_reverify_lists_only_the_games_that_no_longer_match(self):
        run = self.board.command("reverify")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("2 accepted games played again, 0 no longer match", run.stdout)
        # As if the rules had changed under a stored game: its input is not what it was.
        lines = self.second.text.split("\n")
        at = next(i for i, line in enumerate(lines) if line.startswith("200 move "))
        lines[at] = "200 move 40" if int(lines[at].split()[2]) > 280 else "200 move 520"
        database = sqlite3.connect(self.board.database.removeprefix("sqlite:"))
        with database:
            database.execute("UPDATE replays SET text = ? WHERE submission_id = ?",
                             ("\n".join(lines).encode(), self.ids[1]))
        database.close()
        run = self.board.command("reverify")
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertEqual(run.stdout.splitlines(),
                         [f"{self.ids[1]}: the world differs from the recording at tick 200",
                          "2 accepted games played again, 1 no longer match"])


class SecretTest(unittest.TestCase):
    def test_the_daily_swarm_outlives_a_restart_and_its_secret_stays_private(self):
        board = BoardServer()
        self.addCleanup(board.stop)
        before = board.call("GET", "/api/v1/daily")
        secret = board.database.removeprefix("sqlite:") + ".secret"
        self.assertEqual(stat.S_IMODE(os.stat(secret).st_mode), 0o600)
        board.end()
        board.start()
        self.assertEqual(board.call("GET", "/api/v1/daily"), before)
        board.end()
        os.chmod(secret, 0o644)
        refused = board.command("reverify")
        self.assertEqual(refused.returncode, 1)
        self.assertIn("readable by others", refused.stderr)

    def test_the_database_and_its_wal_and_shm_are_their_owners_alone(self):
        # Under the common umask SQLite alone would make them readable by everyone.
        umask = os.umask(0o022)
        try:
            board = BoardServer()
        finally:
            os.umask(umask)
        self.addCleanup(board.stop)
        board.accepted_game("private", 5)
        database = board.database.removeprefix("sqlite:")
        for path in (database, database + "-wal", database + "-shm"):
            self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600, path)


class UsageTest(unittest.TestCase):
    CASES = [
        (["hide", "5"], "hide needs --reason TEXT"),
        (["hide", "five", "--reason", "r"], "not a submission id: \"five\""),
        (["hide", "0", "--reason", "r"], "not a submission id: \"0\""),
        (["unhide"], "unhide takes 1 operand"),
        (["reverify", "now"], "reverify takes 0 operands"),
        (["--workers", "0"], "--workers needs a number from 1 to 256, not \"0\""),
        (["--workers", "lots"], "--workers needs a number from 1 to 256"),
        (["--lease", "4"], "--lease needs a number from 5 to 3600, not \"4\""),
        (["--trusted-proxies", "proxy.example"],
         "--trusted-proxies needs IP addresses separated by commas, not \"proxy.example\""),
        (["--listen", "nowhere"], "--listen needs ADDR:PORT, not \"nowhere\""),
        (["--listen", "127.0.0.1:70000"], "--listen needs ADDR:PORT"),
        (["--listen", ":8080"], "--listen needs ADDR:PORT"),
        (["--bogus", "1"], "unknown option --bogus"),
        (["--database"], "--database needs a value"),
        (["--site", "a", "--site", "b"], "--site is given twice"),
        (["--database", "postgresql://localhost/board"], "--secret-file is needed"),
        (["--site", "x", "hide", "1", "--reason", "r"], "--site does not go with hide"),
        (["--reason", "r"], "--reason does not go with serving"),
        (["dance"], "unknown command \"dance\""),
        (["--help", "hide"], "--help goes alone"),
    ]

    def test_each_wrong_command_line_is_one_line_and_status_2(self):
        for args, words in self.CASES:
            with self.subTest(" ".join(args)):
                run = subprocess.run([BOARD, *args], capture_output=True, text=True, timeout=30)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertEqual(len(run.stderr.splitlines()), 1, run.stderr)
                self.assertIn(words, run.stderr)

    def test_help_says_how_to_run_it(self):
        run = subprocess.run([BOARD, "--help"], capture_output=True, text=True, timeout=30)
        self.assertEqual(run.returncode, 0)
        self.assertIn("hide ID --reason TEXT", run.stdout)


if __name__ == "__main__":
    unittest.main()
