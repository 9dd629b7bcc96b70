"""The daily swarm by the board's own clock, set by libfaketime: yesterday's swarm is taken
until 01:00 UTC and no later, and a daily game holds no more ticks than ten for every second
since its day began. The board is started at each moment over one SQLite file and one secret,
and its clock runs on from there; the games are sent over real HTTP and judged as received."""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import board_server  # noqa: E402
from board_server import BoardServer, Game, record  # noqa: E402

FAKETIME = glob.glob("/usr/lib/*/faketime/libfaketime.so.1")
# A secret of the test's own, so that the days' swarms, and so their games, are known.
SECRET = "5a1f3c9e0b7d2468ace13579bdf02468a1b2c3d4e5f60718293a4b5c6d7e8f90\n"
# Where a can that never moves may stand; one of them outlasts the first ten minutes' ticks.
STANDS = range(10, 570, 30)


class ClockedBoard(BoardServer):
    """A board whose clock starts at `moment` (UTC) each time it starts and runs on from it.
    Only the wall clock is set: the board's waits and timers keep the real monotonic clock."""

    def __init__(self, moment, secret):
        self.moment = moment
        super().__init__(extra=["--secret-file", secret])

    def start(self):
        clock = {"LD_PRELOAD": FAKETIME[0], "FAKETIME": "@" + self.moment,
                 "FAKETIME_DONT_FAKE_MONOTONIC": "1"}
        kept = {name: os.environ.get(name) for name in clock}
        os.environ.update(clock)
        try:
            super().start()
        finally:
            for name, value in kept.items():
                if value is None:
                    os.environ.pop(name)
                else:
                    os.environ[name] = value

    def restart_at(self, moment):
        self.end()
        self.moment = moment
        self.start()

    def swarm(self, date):
        """zumbra-sim's --daily for today's swarm, which must be of `date`."""
        today = self.call("GET", "/api/v1/daily")
        assert today["date"] == date, today
        return f"{date}:{today['random']['state']}:{today['random']['increment']}"

    def judged(self, name, game):
        verdict = self.verdict(self.submit(self.add_player(name), game.text)["id"])
        return verdict["status"], verdict.get("reason", "")


def standing_game(swarm, stand):
    """The daily game of `swarm` where the can stands at `stand` until its last is lost."""
    with tempfile.TemporaryDirectory() as folder:
        script, replay = os.path.join(folder, "input.txt"), os.path.join(folder, "game.zrp")
        with open(script, "w") as f:
            f.write(f"1 move {stand}\n")
        subprocess.run([board_server.SIM, "--daily", swarm, "--ticks", "20000", "--input", script,
                        "--record", replay], check=True, capture_output=True, timeout=120)
        with open(replay) as f:
            return Game(f.read(), None)


def game_longer_than(swarm, ticks):
    for stand in STANDS:
        game = standing_game(swarm, stand)
        if game.ticks() > ticks:
            return game
    raise AssertionError(f"no standing can outlasts {ticks} ticks of {swarm}")


class DailyClockTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not FAKETIME or not shutil.which("faketime"):
            raise AssertionError("faketime is not installed; scripts/install-deps installs it")
        cls.folder = tempfile.mkdtemp(prefix="zumbra-daily-clock-")
        cls.addClassCleanup(shutil.rmtree, cls.folder)
        secret = os.path.join(cls.folder, "secret")
        with open(secret, "w") as f:
            f.write(SECRET)
        os.chmod(secret, 0o600)
        # The day before: its swarm, and two games of it to send after midnight.
        cls.board = ClockedBoard("2027-01-05 12:00:00", secret)
        cls.addClassCleanup(cls.board.stop)
        yesterday = cls.board.swarm("2027-01-05")
        cls.yesterdays = [record(seed, "--daily", yesterday) for seed in (1, 2)]

    def test_the_days_swarms_by_the_clock(self):
        # At 00:10 today's swarm has had 6,000 ticks; the board's clock runs on while it
        # judges, so the long game is well past that.
        self.board.restart_at("2027-01-06 00:10:00")
        today = self.board.swarm("2027-01-06")
        within = record(3, "--daily", today)
        longer = game_longer_than(today, 7000)
        self.assertLess(within.ticks(), 6000)
        self.assertEqual(self.board.judged("within its day", within), ("accepted", ""))
        self.assertEqual(self.board.judged("longer than its day", longer),
                         ("rejected", f"a daily game of 2027-01-06 holds {longer.ticks()} ticks, "
                                      "more than its day has had time for"))

        self.board.restart_at("2027-01-06 00:59:00")
        self.assertEqual(self.board.judged("just in time", self.yesterdays[0]), ("accepted", ""))

        self.board.restart_at("2027-01-06 01:01:00")
        self.assertEqual(self.board.judged("too late", self.yesterdays[1]),
                         ("rejected", "the daily swarm of 2027-01-05 closed at 01:00 UTC"))


if __name__ == "__main__":
    unittest.main()
