"""The window and the page on one real zumbra-board: each plays today's daily swarm, each is
accepted with the score it showed, and both stand on the daily board, the higher first."""
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from page_driver import wait_for  # noqa: E402
from real_board import get_json, running_board  # noqa: E402
from test_board_real import BOARD, SITE, PageOnTheBoard  # noqa: E402

WINDOW_GAME = os.environ.get("ZUMBRA_JOINT_WINDOW",
                             os.path.join(os.path.dirname(BOARD), "web_joint_window_game"))
# A short window game against the page's whole one, so the two scores differ.
WINDOW_TICKS = 150


class JointTest(unittest.TestCase):
    def test_the_window_and_the_page_stand_on_the_daily_board_in_order(self):
        with running_board(BOARD, SITE) as url:
            window = subprocess.run(
                [WINDOW_GAME], capture_output=True, text=True, timeout=120,
                env={**os.environ, "ZUMBRA_JOINT_BOARD": url.rstrip("/"),
                     "ZUMBRA_JOINT_TICKS": str(WINDOW_TICKS), "QT_QPA_PLATFORM": "xcb",
                     "SDL_AUDIODRIVER": "dummy"})
            if window.stdout.startswith("SKIP   : "):
                self.skipTest(window.stdout.strip())
            self.assertEqual(window.returncode, 0, window.stdout + window.stderr)
            window_score = int(re.search(r"^window daily score (\d+)$", window.stdout, re.M)[1])

            page = PageOnTheBoard(url)
            try:
                page.open("?seed=21")
                page.opt_in("Page player")
                page_score = page.play_daily()
                wait_for(lambda: page.status().startswith("Accepted"), timeout=30)
                self.assertTrue(page.status().startswith(f"Accepted: {page_score}, "), page.status())
            finally:
                page.quit()
            daily = get_json(url + "api/v1/boards/daily")

        self.assertNotEqual(window_score, page_score)
        games = sorted([(window_score, "Window player"), (page_score, "Page player")], reverse=True)
        self.assertEqual([(e["rank"], e["name"], e["score"]) for e in daily["entries"]],
                         [(rank, name, score) for rank, (score, name) in enumerate(games, 1)])
        self.assertEqual(daily["total"], 2)


if __name__ == "__main__":
    unittest.main()
