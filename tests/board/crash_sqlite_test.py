"""zumbra-board on SQLite, killed while submissions still wait for their verdict, loses none it
answered: started again on the same file, it verifies those left pending, and every replay it
took is there byte for byte."""
import os
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import board_process as bp  # noqa: E402

SUBMISSIONS = 120
KILL_AFTER = 80
PLAYERS = 16  # eight games each, within a player's burst of submissions
PER_ADDRESS = 40  # submissions sent from one loopback address, within its burst
TICKS = 20000  # long enough that one worker falls behind the submissions
LEASE = 120  # seconds a judge holds what it claimed: the killed one's game waits that long
VERDICT_WITHIN = LEASE + 60


class SqliteKillTest(unittest.TestCase):
    def test_a_kill_during_load_loses_no_answered_submission(self):
        with tempfile.TemporaryDirectory(prefix="zumbra-crash-sqlite-") as folder:
            board = bp.Board(folder, f"sqlite:{os.path.join(folder, 'board.db')}",
                             extra=["--workers", "1"])
            try:
                self.run_load(folder, board)
            except BaseException:
                print(f"--- {board.log_path}:\n{board.log()}", file=sys.stderr)
                raise
            finally:
                board.stop()

    def submit(self, board, n, replay, token):
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            answer = board.call("POST", "/api/v1/submissions", replay, token=token,
                                source=bp.client_address(n // PER_ADDRESS))
            if answer.status in (429, 503):
                time.sleep(float(answer.headers.get("Retry-After", "1")))
                continue
            self.assertEqual(answer.status, 202, answer.text)
            return answer.json()["id"]
        self.fail("a submission never answered")

    def run_load(self, folder, board):
        replays = bp.record_many(folder, range(1, SUBMISSIONS + 1), TICKS)
        players = bp.add_players(board, PLAYERS)
        token = lambda n: players[n % PLAYERS][1]  # noqa: E731
        ids = [self.submit(board, n, replays[n], token(n)) for n in range(KILL_AFTER)]
        self.assertGreater(board.metrics()["zumbra_queue_depth"], 0,
                           "nothing was left to verify when the board was killed")
        board.kill()
        board.start()

        # The rest, and once more the last one answered before the kill: the same id again.
        ids += [self.submit(board, n, replays[n], token(n)) for n in range(KILL_AFTER, SUBMISSIONS)]
        last = KILL_AFTER - 1
        self.assertEqual(self.submit(board, last, replays[last], token(last)), ids[last])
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
        accepted = board.metrics()['zumbra_submissions_total{outcome="accepted"}']
        self.assertLessEqual(accepted, SUBMISSIONS)
        self.assertGreater(accepted, 0, "the restarted board verified nothing")


if __name__ == "__main__":
    unittest.main()
