"""zumbra-board on SQLite, killed while it judges a submission, loses none it answered:
started again on the same file, it takes back what the dead process held without waiting out
the lease, verifies every game left pending within seconds, and every replay it took is there
byte for byte."""
import os
import re
import sys
import tempfile
import threading
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import board_process as bp  # noqa: E402

SUBMISSIONS = 160
KILL_AFTER = 80
PLAYERS = 20  # eight games each, within a player's burst of submissions
PER_ADDRESS = 40  # submissions sent from one loopback address, within its burst
TICKS = 20000  # the games end sooner, when the can is lost
CLIENTS = 4
# Seconds a judge holds what it claimed: far longer than the restarted board may take, so the
# killed process's games are judged in time only if the restart takes them back.
LEASE = 120
PENDING_JUDGED_WITHIN = 5  # seconds after the restart, for the games the dead board left
VERDICT_WITHIN = 60


class SqliteKillTest(unittest.TestCase):
    def test_a_kill_during_load_loses_no_answered_submission(self):
        with tempfile.TemporaryDirectory(prefix="zumbra-crash-sqlite-") as folder:
            database = os.path.join(folder, "board.db")
            options = ["--workers", "1", "--lease", str(LEASE)]
            board = bp.Board(folder, f"sqlite:{database}", extra=options)
            try:
                self.run_load(folder, board, database)
            except BaseException:
                print(f"--- {board.log_path}:\n{board.log()}", file=sys.stderr)
                raise
            finally:
                board.stop()

    def submit(self, board, n, replay, token):
        """The submission's id, or None when the board is gone."""
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            try:
                answer = board.call("POST", "/api/v1/submissions", replay, token=token,
                                    source=bp.client_address(n // PER_ADDRESS))
            except OSError:
                return None
            if answer.status in (429, 503):
                time.sleep(float(answer.headers.get("Retry-After", "1")))
                continue
            self.assertEqual(answer.status, 202, answer.text)
            return answer.json()["id"]
        self.fail("a submission never answered")

    def run_load(self, folder, board, database):
        replays = bp.record_many(folder, range(1, SUBMISSIONS + 1), TICKS)
        players = bp.add_players(board, PLAYERS)
        token = lambda n: players[n % PLAYERS][1]  # noqa: E731
        lock, answered, halfway = threading.Lock(), [], threading.Event()

        def first_try(n):
            submission_id = self.submit(board, n, replays[n], token(n))
            if submission_id is not None:
                with lock:
                    answered.append(submission_id)
                    if len(answered) >= KILL_AFTER:
                        halfway.set()
            return submission_id

        def kill():
            halfway.wait(timeout=60)
            killed.append(board.kill_while_judging(bp.held_in_sqlite(database)))
        killed = []
        killer = threading.Thread(target=kill, daemon=True)
        killer.start()
        with ThreadPoolExecutor(CLIENTS) as pool:
            ids = list(pool.map(first_try, range(SUBMISSIONS)))
        killer.join()
        self.assertTrue(killed, "the board was never killed")
        self.restart(board, database, killed[0])

        # Those the dead board never answered, and once more one it did: the same id again.
        for n in range(SUBMISSIONS):
            if ids[n] is None:
                ids[n] = self.submit(board, n, replays[n], token(n))
        again = ids.index(answered[0])
        self.assertEqual(self.submit(board, again, replays[again], token(again)), ids[again])
        self.assertEqual(len(set(ids)), SUBMISSIONS)

        deadline, waiting = time.monotonic() + VERDICT_WITHIN, list(ids)
        while waiting and time.monotonic() < deadline:
            time.sleep(0.5)
            waiting = [i for i in waiting if board.call("GET", f"/api/v1/submissions/{i}")
                       .json()["status"] == "pending"]
        self.assertEqual(waiting, [], f"still pending after {VERDICT_WITHIN} s")
        for n, submission_id in enumerate(ids):
            with self.subTest(submission=n, id=submission_id):
                verdict = board.call("GET", f"/api/v1/submissions/{submission_id}").json()
                self.assertEqual(verdict["status"], "accepted", verdict)
                self.assertEqual(board.call("GET", f"/api/v1/replays/{submission_id}.zrp").text,
                                 replays[n])
        # The restarted board judged what its first life left, each once.
        accepted = board.metrics()['zumbra_submissions_total{outcome="accepted"}']
        self.assertGreaterEqual(accepted, killed[0])
        self.assertLessEqual(accepted, SUBMISSIONS)

    def restart(self, board, database, held):
        """Starts the killed board again: once it answers, it has taken back the `held` games
        its first life had claimed, and judges every game left pending within seconds."""
        dead_pid, left = board.process.pid, bp.pending_in_sqlite(database)
        print(f"killed holding {held} of {len(left)} pending", file=sys.stderr)
        board.start()
        bp.wait_for(lambda: not set(left) & set(bp.pending_in_sqlite(database)),
                    PENDING_JUDGED_WITHIN,
                    f"the {len(left)} games pending at the kill were not all judged")
        games = "game" if held == 1 else "games"
        self.assertRegex(board.whole_log(), re.escape(
            f"took back {held} {games} held by process {dead_pid}, which is no longer running"))


if __name__ == "__main__":
    unittest.main()
