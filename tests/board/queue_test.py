"""The board's queue over real HTTP: a game's text is served to anyone once accepted and to its
player alone before that, a rejected game's text is not kept, a player has at most ten games
waiting, and the judges take games in turns across players, so an honest game is judged while
most of a flood of the longest games from twenty players still waits."""
import os
import sqlite3
import subprocess
import sys
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor
from contextlib import closing

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import board_process as bp  # noqa: E402
from board_server import BoardServer, SIM, record  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
LONG_GAME = os.environ.get("ZUMBRA_LONG_GAME",
                           os.path.join(HERE, "../../build/bin/zumbra-long-game"))
MIB = 1 << 20
FLOOD_PLAYERS = 20
WAITING = 10  # a player's games waiting at most
LONG_TICKS = 200000  # the longest game of the made-up player that fits in 1 MiB
MAX_GROWTH = 30_000_000  # bytes the database may grow by for 200 rejected 1 MiB games


class Http:
    """Calls to a board from any loopback address, as board_process makes them."""

    def __init__(self, board):
        self.port = board.port

    def call(self, *args, **kwargs):
        return bp.call(self.port, *args, **kwargs)

    def send(self, token, text, source):
        return self.call("POST", "/api/v1/submissions", text, token=token, source=source)

    def status(self, submission):
        return self.call("GET", f"/api/v1/submissions/{submission}").json()


def long_game(folder):
    """The made-up player's game of LONG_TICKS ticks, its input's repeated moves left out so
    that its replay fits in 1 MiB."""
    made = subprocess.run([LONG_GAME, "1", str(LONG_TICKS)], check=True, text=True,
                          stdout=subprocess.PIPE).stdout
    lines, last = [], None
    for line in made.splitlines():
        tick, verb, *arg = line.split()
        if verb == "move":
            if arg == last:
                continue
            last = arg
        lines.append(line)
    script, replay = os.path.join(folder, "long.input"), os.path.join(folder, "long.zrp")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    subprocess.run([SIM, "--seed", "1", "--ticks", str(LONG_TICKS), "--input", script,
                    "--record", replay], check=True, stdout=subprocess.DEVNULL)
    with open(replay) as f:
        return f.read()


def failing_at_its_end(game, n):
    """The game with its last check changed (the n-th of many ways): judged to its last tick,
    then rejected."""
    lines = game.rstrip("\n").split("\n")
    at = max(i for i, line in enumerate(lines) if " check " in line)
    tick, _, value = lines[at].split()
    lines[at] = f"{tick} check {int(value, 16) ^ (n + 1):016x}"
    return "\n".join(lines) + "\n", int(tick)


def padded(game, size):
    """The game with comment lines of random text after its first line, `size` bytes in all."""
    first, rest = game.split("\n", 1)
    room, comments = size - len(game), []
    while room > 0:
        line = ("# " + os.urandom(600).hex())[:min(1000, room) - 1]
        comments.append(line + "\n")
        room -= len(line) + 1
    return first + "\n" + "".join(comments) + rest


class FloodTest(unittest.TestCase):
    """Twenty players each send ten of the longest games, failing at their last tick, to a
    board with two judges."""

    @classmethod
    def setUpClass(cls):
        cls.board = BoardServer(workers=2)
        cls.addClassCleanup(cls.board.stop)
        cls.http = Http(cls.board)
        with tempfile.TemporaryDirectory() as folder:
            cls.long = long_game(folder)

    def send_ten(self, player, first, source):
        """The player's ten games, the first-th of the flood's texts on: their ids."""
        ids = []
        for n in range(first, first + WAITING):
            answer = self.http.send(player[1], failing_at_its_end(self.long, n)[0], source)
            self.assertEqual(answer.status, 202, answer.text)
            ids.append(answer.json()["id"])
        return ids

    def test_an_honest_game_is_judged_while_most_of_a_flood_waits(self):
        self.assertLessEqual(len(self.long), MIB)
        self.assertEqual(self.long.rstrip("\n").rsplit("\n", 1)[1].split()[1], str(LONG_TICKS))
        players = bp.add_players(self.http, FLOOD_PLAYERS, "Flood")
        honest_player = bp.add_players(self.http, 1, "Honest", first_address=FLOOD_PLAYERS)[0]
        honest_game = record(4).text
        with ThreadPoolExecutor(FLOOD_PLAYERS) as pool:
            ids = sum(pool.map(lambda p: self.send_ten(players[p], p * WAITING,
                                                       bp.client_address(p)),
                               range(FLOOD_PLAYERS)), [])
        honest = self.http.send(honest_player[1], honest_game, bp.client_address(FLOOD_PLAYERS))
        self.assertEqual(honest.status, 202, honest.text)
        self.refuses_an_eleventh_game(len(ids))
        self.shows_a_waiting_game_to_its_player_alone(players[-1], ids[-1])
        verdict = bp.wait_for(
            lambda: (s := self.http.status(honest.json()["id"]))["status"] != "pending" and s,
            300, "the honest game is judged")
        still = [i for i in ids if self.http.status(i)["status"] == "pending"]
        print(f"{len(still)} of the flood's {len(ids)} games wait", file=sys.stderr)
        self.assertEqual(verdict["status"], "accepted", verdict)
        self.assertGreater(len(still), len(ids) // 2, "the flood was judged before the honest game")

    def refuses_an_eleventh_game(self, first):
        """A player with ten games waiting sends an eleventh. Their games join the round being
        served, behind the flood's: should one be judged before the answer came, which would
        prove nothing, another player tries."""
        for attempt in range(3):
            late = bp.add_players(self.http, 1, f"Late {attempt}",
                                  first_address=FLOOD_PLAYERS + 1 + attempt)[0]
            source = bp.client_address(FLOOD_PLAYERS + 1 + attempt)
            ten = self.send_ten(late, first + attempt * (WAITING + 1), source)
            text = failing_at_its_end(self.long, first + attempt * (WAITING + 1) + WAITING)[0]
            eleventh = self.http.send(late[1], text, source)
            if any(self.http.status(i)["status"] != "pending" for i in ten):
                continue
            self.assertEqual(eleventh.status, 429, eleventh.text)
            self.assertIn(f"{WAITING} games waiting", eleventh.json()["error"])
            self.assertGreaterEqual(int(eleventh.headers["Retry-After"]), 1)
            return
        self.fail("the judges never held a player's ten games long enough to try an eleventh")

    def shows_a_waiting_game_to_its_player_alone(self, player, waiting):
        """A waiting game's text is its player's, and nobody else is told it is there."""
        path = f"/api/v1/replays/{waiting}.zrp"
        own = self.http.call("GET", path, token=player[1])
        self.assertEqual((own.status, own.headers["Cache-Control"]), (200, "private, no-store"))
        self.assertEqual(own.text, failing_at_its_end(self.long, FLOOD_PLAYERS * WAITING - 1)[0])
        unknown = self.http.call("GET", "/api/v1/replays/99999.zrp")
        for who, token in [("nobody", None), ("another player", self.other_player()[1])]:
            with self.subTest(who):
                answer = self.http.call("GET", path, token=token)
                self.assertEqual(answer.status, 404, answer.text)
                self.assertEqual(answer.text.replace(str(waiting), "ID"),
                                 unknown.text.replace("99999", "ID"))
        wrong = self.http.call("GET", path, token=f"{player[0]}:{'0' * 64}")
        self.assertEqual(wrong.status, 401, wrong.text)

    def other_player(self):
        return bp.add_players(self.http, 1, "Other", first_address=FLOOD_PLAYERS + 5)[0]


class StorageTest(unittest.TestCase):
    """Two hundred rejected 1 MiB games, sent ten at a time from twenty players."""

    @classmethod
    def setUpClass(cls):
        cls.board = BoardServer(workers=2)
        cls.addClassCleanup(cls.board.stop)
        cls.http = Http(cls.board)

    def database_size(self):
        """The bytes the database holds: SQLite's pages (the file once its log is folded in),
        or PostgreSQL's database once vacuumed."""
        if self.board.postgres is None:
            path = self.board.database[len("sqlite:"):]
            with closing(sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=10)) as db:
                return (db.execute("PRAGMA page_count").fetchone()[0] *
                        db.execute("PRAGMA page_size").fetchone()[0])
        # VACUUM gives the file's empty end back only when it can lock the table for a moment,
        # which a board reading a text in that moment keeps from it: the board is stopped
        # meanwhile and started again on the same database.
        url = self.board.postgres.url
        self.board.end()
        try:
            subprocess.run(["psql", "-q", url, "-c", "VACUUM"], check=True)
            return int(subprocess.run(
                ["psql", "-At", url, "-c", "SELECT pg_database_size(current_database())"],
                check=True, text=True, stdout=subprocess.PIPE).stdout)
        finally:
            self.board.start()
            self.http.port = self.board.port

    def test_rejected_games_leave_their_texts_behind(self):
        players = bp.add_players(self.http, FLOOD_PLAYERS, "Rejected")
        game, tick = failing_at_its_end(record(6).text, 0)
        before = self.database_size()
        sent = []
        for wave in range(2 * WAITING):
            batch = [(p, padded(game, MIB)) for p in range(wave % 2 * 10, wave % 2 * 10 + 10)]
            with ThreadPoolExecutor(len(batch)) as pool:
                answers = list(pool.map(lambda b: self.http.send(
                    players[b[0]][1], b[1], bp.client_address(b[0])), batch))
            for answer, (_, text) in zip(answers, batch):
                self.assertEqual((answer.status, len(text)), (202, MIB), answer.text)
            ids = [a.json()["id"] for a in answers]
            bp.wait_for(lambda: all(self.http.status(i)["status"] != "pending" for i in ids),
                        60, f"wave {wave} is judged")
            sent += ids
        verdicts = [self.http.status(i) for i in sent]
        self.assertEqual({(v["status"], v["reason"]) for v in verdicts},
                         {("rejected", f"the world differs from the recording at tick {tick}")})
        grown = self.database_size() - before
        print(f"{len(sent)} rejected games grew the database by {grown} bytes", file=sys.stderr)
        self.assertLess(grown, MAX_GROWTH, f"{len(sent)} rejected games grew the database by "
                        f"{grown} bytes")

        # Its player is told the text is gone, anyone else what an unknown id tells.
        path = f"/api/v1/replays/{sent[0]}.zrp"
        own = self.http.call("GET", path, token=players[0][1])
        self.assertEqual(own.status, 410, own.text)
        self.assertIn("dropped when it was judged", own.json()["error"])
        self.assertEqual(self.http.call("GET", path).status, 404)
        self.assertEqual(self.http.call("GET", path, token=players[1][1]).status, 404)


if __name__ == "__main__":
    unittest.main()
