"""zumbra-board on PostgreSQL with the database stopped under it, as a crash of the database
server would: /healthz says so, /metrics still answers, every call that needs the store is
refused with 503 and Retry-After (never 500), and once the database is back a game is judged
and shown with no restart of the board."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import board_process as bp  # noqa: E402

NOTICED_WITHIN = 10  # the board reads its store twice a second


class StoreAwayTest(unittest.TestCase):
    def test_the_board_refuses_while_its_store_is_away_and_recovers_alone(self):
        with tempfile.TemporaryDirectory(prefix="zumbra-store-away-") as folder, \
                bp.PrivatePostgres() as postgres:
            board = bp.Board(folder, postgres.url,
                             extra=["--secret-file", bp.secret_file(folder), "--workers", "2"])
            try:
                self.run_outage(folder, board, postgres)
            except BaseException:
                print(f"--- {board.log_path}:\n{board.log()}", file=sys.stderr)
                raise
            finally:
                board.stop()

    def verdict(self, board, submission):
        def judged():
            answer = board.call("GET", f"/api/v1/submissions/{submission}").json()
            return answer if answer["status"] != "pending" else None
        return bp.wait_for(judged, 60, f"submission {submission} is judged")

    def run_outage(self, folder, board, postgres):
        first, later = bp.record(folder, 1, 2000), bp.record(folder, 2, 2000)
        (player_id, token), = bp.add_players(board, 1)
        submitted = board.call("POST", "/api/v1/submissions", first, token=token).json()["id"]
        self.assertEqual(self.verdict(board, submitted)["status"], "accepted")
        self.assertEqual(board.call("GET", "/api/v1/boards/all-time").status, 200)

        postgres.halt()
        health = bp.wait_for(lambda: (a := board.call("GET", "/healthz")).status == 503 and a,
                             NOTICED_WITHIN, "/healthz says the store is away")
        self.assertIn("store", health.text)
        self.assertEqual(board.call("GET", "/metrics").status, 200)
        calls = [("a submission", "POST", "/api/v1/submissions", later, token),
                 ("a new player", "POST", "/api/v1/players", {"name": "late"}, None),
                 ("a board kept before", "GET", "/api/v1/boards/all-time", None, None),
                 ("a player's place", "GET", f"/api/v1/boards/all-time/around/{player_id}",
                  None, None),
                 ("a verdict", "GET", f"/api/v1/submissions/{submitted}", None, None),
                 ("a replay", "GET", f"/api/v1/replays/{submitted}.zrp", None, None)]
        for what, method, path, body, proof in calls:
            with self.subTest(what):
                answer = board.call(method, path, body, token=proof)
                self.assertEqual(answer.status, 503, answer.text)
                self.assertGreaterEqual(int(answer.headers["Retry-After"]), 1)
                self.assertIn("error", answer.json())
        self.assertGreater(board.metrics()["zumbra_store_errors_total"], 0)

        postgres.resume()
        bp.wait_for(lambda: board.call("GET", "/healthz").status == 200, NOTICED_WITHIN,
                    "/healthz says the store is back")
        again = board.call("POST", "/api/v1/submissions", later, token=token)
        self.assertEqual(again.status, 202, again.text)
        self.assertEqual(self.verdict(board, again.json()["id"])["status"], "accepted")
        shown = board.call("GET", f"/api/v1/boards/all-time/around/{player_id}").json()
        self.assertEqual(len(shown["entries"]), 1)
        self.assertEqual(board.process.poll(), None, "the board stopped")


if __name__ == "__main__":
    unittest.main()
