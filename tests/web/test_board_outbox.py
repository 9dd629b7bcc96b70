"""A game the page could not send waits in its outbox until the board has judged or refused it,
in the order the games ended and once each from one tab, a damaged outbox or a full storage
never breaks the page, and nothing is kept for a player who has not opted in."""
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from board_stand_in import DROP, StandInPageCase  # noqa: E402
from page_driver import close_game_over, wait_for  # noqa: E402
from test_board_page import PLAY_TO_END  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SITE = os.environ.get("ZUMBRA_SITE", os.path.join(HERE, "../../build/site"))
WINDOW_REPLAY = os.path.join(HERE, "../sim/replays/window_game.zrp")
OUTBOX = "zumbra/outbox"
OPTED_IN = json.dumps({"send": True, "name": "Tester"})

# Fills local storage with another key until a write more would not fit.
FILL_STORAGE = """
let size = 1 << 24;
let filler = "";
while (size >= 1024) {
  try { localStorage.setItem("filler", filler + "f".repeat(size)); filler += "f".repeat(size); }
  catch { size >>= 1; }
}
"""


class OutboxTest(StandInPageCase):
    SITE = SITE

    def open(self, stored=None):
        """The page afresh with only `stored` ({key: value}) in its local storage."""
        self.driver.get(self.url + "art/mainicon.png")
        self.js("localStorage.clear();"
                "for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, v);",
                stored or {})
        self.reload()

    def reload(self):
        self.driver.get(self.url + "?seed=6")
        wait_for(lambda: self.js("return window.zumbraFirstFrame"))
        wait_for(lambda: self.element("BoardTools").is_displayed())

    def opt_in(self):
        self.element("BoardName").send_keys("Tester")
        self.element("BoardSend").click()

    def status(self):
        return self.element("BoardStatus").text

    def waiting(self):
        """The replays stored in the outbox, oldest first."""
        stored = self.js("return localStorage.getItem(arguments[0])", OUTBOX)
        return [] if stored is None else [entry["text"] for entry in json.loads(stored)]

    def play_game(self):
        """Plays a New Game to its end; returns its replay."""
        self.js("zumbra.command('New')")
        self.js(PLAY_TO_END)
        close_game_over(self.driver)
        return self.js("return zumbra.core.lastReplay()")

    def sent(self):
        return [s["text"] for s in self.board.submitted()]

    def all_judged(self):
        return self.status().startswith("Accepted: ") and self.waiting() == []

    def test_answers_that_may_pass_keep_the_game_and_refusals_drop_it(self):
        cases = [
            ("too many requests", (429, {"error": "too many requests; try again in 5 s"}), True,
             "Not sent: too many requests; try again in 5 s. 1 game waits to be sent."),
            ("busy judging", (503, {"error": "the board is busy judging; try again later"}), True,
             "Not sent: the board is busy judging; try again later. 1 game waits to be sent."),
            ("a proxy's failure", (502, b"<html>Bad Gateway</html>", "text/html"), True,
             "Not sent: it answered 502. 1 game waits to be sent."),
            ("a proxy's 413 page", (413, b"<html>Too Large</html>", "text/html"), True,
             "Not sent: it answered 413. 1 game waits to be sent."),
            ("a player still unknown", (401, {"error": "that player and token do not match"}), True,
             "Not sent: that player and token do not match. 1 game waits to be sent."),
            ("no answer", DROP, True, "Not sent: the board could not be reached. 1 game waits to be sent."),
            ("no replay", (400, {"error": "the body holds no replay"}), False,
             "Refused: the body holds no replay."),
            ("another player's", (409, {"error": "this replay was already submitted by another player"}),
             False, "Refused: this replay was already submitted by another player."),
            ("too large", (413, {"error": "the body is over 1 MiB"}), False,
             "Refused: the body is over 1 MiB."),
        ]
        for what, answer, kept, shown in cases:
            with self.subTest(what):
                self.board.reset()
                self.open()
                self.opt_in()
                self.board.submission_answer = answer
                first = self.play_game()
                wait_for(lambda: self.status() == shown, timeout=20)
                self.assertEqual(self.waiting(), [first] if kept else [])
                # The next game on a board that takes it: a kept game goes first.
                self.board.submission_answer = None
                second = self.play_game()
                wait_for(self.all_judged, timeout=20)
                self.assertEqual(self.sent(), [first, second] if kept else [second])

    def test_games_waiting_are_sent_at_the_next_load_in_their_order(self):
        self.open()
        self.opt_in()
        self.board.mode = "error"
        games = [self.play_game() for _ in range(3)]
        wait_for(lambda: self.status() == "Not sent: it answered 500. 3 games wait to be sent.")
        self.assertEqual(self.waiting(), games)
        self.board.mode = "board"
        self.reload()
        wait_for(self.all_judged, timeout=20)
        self.assertEqual(self.sent(), games)
        self.assertNotIn("wait", self.status())

    def test_two_tabs_of_the_page_send_each_waiting_game_and_neither_keeps_it(self):
        self.open()
        self.opt_in()
        self.board.mode = "error"
        games = [self.play_game() for _ in range(2)]
        wait_for(lambda: self.waiting() == games)
        # The round the last game began must have met the error before the board mends: one
        # that meets the board instead is under way when the tab reloads, and the games it
        # sent before their verdicts go again, as games whose verdicts went unheard do.
        wait_for(lambda: self.js("return zumbra.board.sending === null"))
        self.board.mode = "board"
        first = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        second = self.driver.current_window_handle
        try:
            self.reload()
            self.driver.switch_to.window(first)
            self.reload()
            self.driver.switch_to.window(second)
            wait_for(self.all_judged, timeout=20)
            self.driver.switch_to.window(first)
            wait_for(lambda: self.js("return zumbra.board.sending === null"), timeout=20)
        finally:
            self.driver.switch_to.window(second)
            self.driver.close()
            self.driver.switch_to.window(first)
        # One lock keeps the tabs' rounds apart, but a tab's local storage learns of the other
        # tab's removals a moment late, so a busy machine may see a game sent twice: harmless,
        # as the board answers the same replay with the verdict it has. Never more, and in order.
        sent = self.sent()
        self.assertEqual(sent[:len(games)], games)
        self.assertLessEqual(len(sent), 2 * len(games))
        self.assertTrue(set(sent) <= set(games))
        self.assertEqual(self.waiting(), [])

    def test_a_damaged_outbox_leaves_the_page_playing_and_its_good_games_sent(self):
        good = {"key": "1766000000000-abc", "text": self.replay_text()}
        cases = [
            ("not JSON", "[{\"key\": \"17", []),
            ("an object", json.dumps({"key": good["key"], "text": good["text"]}), []),
            ("entries of every wrong shape", json.dumps(
                [None, 7, "zumbra-replay 2", {"key": "1-a"}, {"key": "<b>", "text": good["text"]},
                 {"key": "2-b", "text": "<b>not a replay</b>"}, good]), [good["text"]]),
            ("a huge string", json.dumps("x" * (1 << 20)), []),
        ]
        for what, stored, before in cases:
            with self.subTest(what):
                self.board.reset()
                self.open({OUTBOX: stored, "zumbra/board": OPTED_IN})
                game = self.play_game()
                wait_for(self.all_judged, timeout=20)
                self.assertEqual(self.sent(), before + [game])
                self.assertFalse(self.element("ErrorBox").get_attribute("open"))

    def replay_text(self):
        with open(WINDOW_REPLAY, encoding="utf-8") as f:
            return f.read()

    def test_a_full_storage_keeps_the_game_for_the_visit_and_says_so(self):
        self.open()
        self.opt_in()
        self.js(FILL_STORAGE)
        self.board.mode = "error"
        first = self.play_game()
        wait_for(lambda: self.status().startswith("Not sent: it answered 500. 1 game waits to be sent."))
        self.assertIn("storage is full", self.status())
        self.assertEqual(self.waiting(), [])
        self.board.mode = "board"
        second = self.play_game()
        wait_for(lambda: self.status().startswith("Accepted: ") and len(self.sent()) == 2, timeout=20)
        self.assertEqual(self.sent(), [first, second])

    def test_nothing_is_kept_for_a_player_not_opted_in_nor_for_a_watched_game(self):
        self.open()
        self.board.mode = "error"
        self.play_game()
        self.opt_in()
        self.element("BoardSend").click()  # and out again
        self.play_game()
        self.assertEqual(self.waiting(), [])
        # Opted in, a watched game is still not one of the player's.
        self.element("BoardSend").click()
        with open(WINDOW_REPLAY, "rb") as f:
            replay = list(f.read())
        self.js("zumbra.core.watch(new Uint8Array(arguments[0])); zumbra.afterCall();", replay)
        self.js("const p = zumbra; for (let t = 0; t < 100000 && p.core.watching(); ++t) p.tick();")
        close_game_over(self.driver)
        self.js("zumbra.command('Exit1')")
        self.assertEqual(self.waiting(), [])
        self.assertEqual(self.board.submitted(), [])
        self.assertEqual(self.board.paths(), ["GET /api/v1/daily"])


if __name__ == "__main__":
    unittest.main()
