"""Three zumbra-board processes sharing one PostgreSQL database lose no submission when one is
killed half way through a thousand: every one answered 202 ends accepted or rejected exactly
once, as its replay says, and the boards and the figures count each verdict once. And a board
whose database stops while it judges a game loses none: the verdict that found the database
away is given again once the database is back and the lease has run out."""
import os
import sys
import tempfile
import threading
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import board_process as bp  # noqa: E402

SUBMISSIONS = 1000
TAMPERED_EVERY = 10  # one game in ten has a check value forged: it must be rejected
PLAYERS = 125  # eight games each, within a player's burst of submissions
PER_ADDRESS = 40  # submissions sent from one loopback address, within its burst
TICKS = 400
CLIENTS = 12
KILL_AFTER = SUBMISSIONS // 2
LEASE = 10  # seconds a judge holds what it claimed: the dead process's work waits that long
VERDICT_WITHIN = LEASE + 60
# Sent by four clients at once to one judge, games long enough that it falls behind: while it
# works through the queue it always holds one, so the database can be stopped under it.
HALTED_GAMES = 80
HALTED_TICKS = 20000  # the games end sooner, when the can is lost


def end_line(replay):
    """(ticks, score) of the replay's end line: what the judge must compute."""
    for line in reversed(replay.split("\n")):
        if line.startswith("end "):
            _, ticks, score, _ = line.split(" ")
            return int(ticks), int(score)
    raise AssertionError("a replay without its end line")


class Submitter:
    """Sends each replay to the live processes in turn, and again elsewhere when the one asked
    died before answering; once KILL_AFTER have been answered, a thread of its own kills the
    victim while it judges, the load still going."""

    def __init__(self, boards, victim, players, held_by):
        self.boards, self.victim, self.players, self.held_by = boards, victim, players, held_by
        self.lock = threading.Lock()
        self.answered = set()
        self.answered_before_kill = None
        self.held_at_kill = 0
        self.halfway = threading.Event()
        self.killer = threading.Thread(target=self.kill_victim, daemon=True)
        self.killer.start()

    def kill_victim(self):
        if not self.halfway.wait(timeout=120):
            return
        try:
            self.held_at_kill = self.victim.kill_while_judging(self.held_by)
        finally:
            with self.lock:
                self.answered_before_kill = set(self.answered)

    def live(self, n):
        dead = self.answered_before_kill is not None or self.victim.process.poll() is not None
        boards = [b for b in self.boards if not (dead and b is self.victim)]
        return boards[n % len(boards)]

    def submit(self, n, replay):
        token = self.players[n % len(self.players)][1]
        source = bp.client_address(n // PER_ADDRESS)
        deadline = time.monotonic() + 60
        attempt = 0
        while time.monotonic() < deadline:
            board = self.live(n + attempt)
            try:
                answer = board.call("POST", "/api/v1/submissions", replay, token=token,
                                    source=source)
            except OSError:
                attempt += 1
                continue
            if answer.status in (429, 503):
                time.sleep(float(answer.headers.get("Retry-After", "1")))
                continue
            # A game sent again after a cut connection may have its verdict already.
            if answer.status != 202:
                raise AssertionError(f"submission {n}: {answer.status} {answer.text}")
            with self.lock:
                self.answered.add(answer.json()["id"])
                if len(self.answered) >= KILL_AFTER:
                    self.halfway.set()
            return answer.json()["id"]
        raise AssertionError(f"submission {n} never answered")


class ThreeProcessesTest(unittest.TestCase):
    def test_a_killed_process_loses_nothing_and_nothing_counts_twice(self):
        with tempfile.TemporaryDirectory(prefix="zumbra-crash-pg-") as folder, \
                bp.PrivatePostgres() as pg:
            secret = bp.secret_file(folder)
            options = ["--secret-file", secret, "--workers", "2", "--lease", str(LEASE)]
            boards = [bp.Board(folder, pg.url, f"board{n}", options) for n in range(3)]
            try:
                self.run_load(folder, boards, pg.url)
            except BaseException:
                for board in boards:
                    print(f"--- {board.log_path}:\n{board.log()}", file=sys.stderr)
                raise
            finally:
                for board in boards:
                    board.stop()

    def run_load(self, folder, boards, pg_url):
        games = bp.record_many(folder, range(1, SUBMISSIONS + 1), TICKS)
        forged = {n: bp.tampered(g) for n, g in enumerate(games) if n % TAMPERED_EVERY == 0}
        replays = [forged[n][0] if n in forged else g for n, g in enumerate(games)]
        players = bp.add_players(boards[0], PLAYERS)
        submitter = Submitter(boards, boards[1], players, bp.held_in_postgres(pg_url))
        with ThreadPoolExecutor(CLIENTS) as pool:
            ids = list(pool.map(submitter.submit, range(SUBMISSIONS), replays))
        submitter.killer.join()
        self.assertIsNotNone(submitter.answered_before_kill, "the victim was never killed")
        print(f"killed holding {submitter.held_at_kill} after "
              f"{len(submitter.answered_before_kill)} answers", file=sys.stderr)
        self.assertEqual(len(set(ids)), SUBMISSIONS, "two replays answered with one id")
        survivors = [b for b in boards if b is not boards[1]]

        verdicts = self.wait_for_verdicts(survivors, ids)
        for n, (submission_id, replay) in enumerate(zip(ids, replays)):
            verdict = verdicts[submission_id]
            with self.subTest(submission=n, id=submission_id):
                if n in forged:
                    self.assertEqual(verdict["status"], "rejected", verdict)
                    self.assertEqual(verdict["reason"],
                                     f"the world differs from the recording at tick {forged[n][1]}")
                else:
                    self.assertEqual(verdict["status"], "accepted", verdict)
                    self.assertEqual((verdict["ticks"], verdict["score"]), end_line(replay))
                served = survivors[1].call("GET", f"/api/v1/replays/{submission_id}.zrp")
                if n in forged:  # a rejected game's text is not kept
                    self.assertEqual(served.status, 404, served.text)
                else:
                    self.assertEqual(served.text, replay)
        self.check_boards(survivors[0], ids, players, verdicts)
        self.check_figures(survivors, verdicts, submitter.answered_before_kill)

    def wait_for_verdicts(self, survivors, ids):
        """Each submission's verdict once none is pending, asked of both survivors, which
        must agree."""
        deadline, waiting = time.monotonic() + VERDICT_WITHIN, list(ids)
        while waiting and time.monotonic() < deadline:
            time.sleep(0.5)
            waiting = [i for n, i in enumerate(waiting) if survivors[n % 2].call(
                "GET", f"/api/v1/submissions/{i}").json()["status"] == "pending"]
        self.assertEqual(waiting, [], f"still pending after {VERDICT_WITHIN} s")
        verdicts = {}
        for submission_id in ids:
            answers = [b.call("GET", f"/api/v1/submissions/{submission_id}").json()
                       for b in survivors]
            self.assertEqual(answers[0], answers[1], "the survivors disagree")
            verdicts[submission_id] = answers[0]
        return verdicts

    def check_boards(self, board, ids, players, verdicts):
        """All-time holds each player's best game once: the board counts every game once."""
        best = {}
        for n, submission_id in enumerate(ids):
            verdict = verdicts[submission_id]
            if verdict["status"] == "accepted":
                player = players[n % len(players)][0]
                best[player] = max(best.get(player, -1), verdict["score"])
        entries, total = [], None
        while total is None or len(entries) < total:
            page = board.call("GET", f"/api/v1/boards/all-time?offset={len(entries)}&limit=100")
            page = page.json()
            self.assertTrue(page["entries"], page)
            total = page["total"]
            entries += page["entries"]
        self.assertEqual(total, len(best))
        self.assertEqual(sorted(e["score"] for e in entries), sorted(best.values()))
        self.assertEqual(len({e["replay"] for e in entries}), total)

    def check_figures(self, survivors, verdicts, answered_before_kill):
        """The survivors' verdict counters hold what they decided and nothing twice: what they
        did not decide the victim did, and it can only have decided what it was given before
        it died."""
        outcomes = {"accepted": 0, "rejected": 0}
        for b in survivors:
            samples = b.metrics()
            self.assertEqual(samples.get("zumbra_queue_depth"), 0.0)
            for outcome in outcomes:
                outcomes[outcome] += samples.get(f'zumbra_submissions_total{{outcome="{outcome}"}}', 0)
        decided = {o: sum(1 for v in verdicts.values() if v["status"] == o) for o in outcomes}
        by_victim = sum(decided.values()) - sum(outcomes.values())
        self.assertGreaterEqual(by_victim, 0, f"{outcomes} counted of {decided}")
        self.assertLessEqual(by_victim, len(answered_before_kill))
        for outcome in outcomes:
            self.assertLessEqual(outcomes[outcome], decided[outcome])


class DatabaseHaltedTest(unittest.TestCase):
    def test_a_verdict_that_finds_the_database_away_is_given_once_it_is_back(self):
        with tempfile.TemporaryDirectory(prefix="zumbra-halt-pg-") as folder, \
                bp.PrivatePostgres() as pg:
            options = ["--secret-file", bp.secret_file(folder), "--workers", "1",
                       "--lease", str(LEASE)]
            board = bp.Board(folder, pg.url, "board", options)
            try:
                self.run_halt(folder, board, pg)
            except BaseException:
                print(f"--- {board.log_path}:\n{board.log()}", file=sys.stderr)
                raise
            finally:
                board.stop()

    def run_halt(self, folder, board, pg):
        replays = bp.record_many(folder, range(1, HALTED_GAMES + 1), HALTED_TICKS)
        players = bp.add_players(board, HALTED_GAMES // 8)
        with ThreadPoolExecutor(4) as senders:
            sent = [senders.submit(self.send, board, n, replay, players[n % len(players)][1])
                    for n, replay in enumerate(replays)]
            # The judge holds a game; it finishes it with the database gone.
            held = board.pause_while_judging(bp.held_in_postgres(pg.url))
            pg.halt()
            board.go_on()
            bp.wait_for(lambda: "judging waits for the store" in board.whole_log(), 30,
                        "the judge says the store is away")
            pg.resume()
            ids = [future.result() for future in sent]
        print(f"the database stopped with {held} held", file=sys.stderr)
        deadline, waiting = time.monotonic() + VERDICT_WITHIN, list(ids)
        while waiting and time.monotonic() < deadline:
            time.sleep(0.5)
            waiting = [i for i in waiting if board.call("GET", f"/api/v1/submissions/{i}")
                       .json()["status"] == "pending"]
        self.assertEqual(waiting, [], f"still pending after {VERDICT_WITHIN} s")
        for submission_id in ids:
            verdict = board.call("GET", f"/api/v1/submissions/{submission_id}").json()
            self.assertEqual(verdict["status"], "accepted", verdict)
        # No verdict counted twice. The one given while the database was away is counted when
        # given again, unless its commit had reached the server just before: then its answer
        # was lost and the verdict stands uncounted.
        accepted = board.metrics()['zumbra_submissions_total{outcome="accepted"}']
        self.assertLessEqual(accepted, len(ids))
        self.assertGreaterEqual(accepted, len(ids) - held)
        log = board.whole_log()
        self.assertEqual(log.count("judging waits for the store"), 1)
        self.assertIn("the store answers again", log)

    def send(self, board, n, replay, token):
        """The replay's id, sent until the board takes it: it refuses with 503 while the
        database is away."""
        def taken():
            answer = board.call("POST", "/api/v1/submissions", replay, token=token,
                                source=bp.client_address(n // PER_ADDRESS))
            if answer.status == 202:
                return answer.json()["id"]
            self.assertIn(answer.status, (429, 503), answer.text)
            return None
        return bp.wait_for(taken, 60, f"submission {n} is taken")


if __name__ == "__main__":
    unittest.main()
