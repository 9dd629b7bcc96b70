"""Against the real zumbra-board, which serves the page: a daily swarm played in the page once
the player opted in is judged and stands on the daily board with the score the page showed,
while a game played opted out and a game watched from the board reach it never; games played
while it is down, the page open or loaded offline, arrive once each when it is back."""
import json
import os
import shutil
import sys
import tempfile
import time
import unittest
import urllib.request

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(__file__))
from page_driver import chromium, close_game_over, quit_chromium, wait_for  # noqa: E402
from real_board import get_json, hold_port, running_board, submissions  # noqa: E402
from test_board_page import FETCH_DAILY, PLAY_DAILY, PLAY_TO_END  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SITE = os.environ.get("ZUMBRA_SITE", os.path.join(HERE, "../../build/site"))
BOARD = os.environ.get("ZUMBRA_BOARD", os.path.join(HERE, "../../build/bin/zumbra-board"))

WATCH_TO_END = """
const page = window.zumbra;
for (let t = 0; t < 100000 && page.core.watching(); ++t) page.tick();
return [page.core.verdict().outcome, page.core.score()];
"""
MATCHED = 2


class PageOnTheBoard:
    """One Chromium on the page the board serves, for a test, the joint test and the board's TLS
    test alike; `flags` go to Chromium's command line."""

    def __init__(self, url, flags=()):
        self.url = url
        self.driver = chromium(flags=flags)

    def quit(self):
        quit_chromium(self.driver)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def element(self, id_):
        return self.driver.find_element(By.ID, id_)

    def open(self, query="?seed=8"):
        self.driver.get(self.url + query)
        wait_for(lambda: self.js("return window.zumbraFirstFrame"))

    def opt_in(self, name):
        wait_for(lambda: self.element("BoardTools").is_displayed())
        self.element("BoardName").send_keys(name)
        self.element("BoardSend").click()

    def status(self):
        return self.element("BoardStatus").text

    def play_daily(self):
        """Plays a daily swarm to its end; returns the score the page showed."""
        shown, _ = self.js(PLAY_DAILY)
        assert shown, "Daily was not shown"
        score = int(self.element("pnlScore").text.split(":")[1])
        close_game_over(self.driver)
        return score


class RealBoardTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.serving = running_board(BOARD, SITE)
        cls.url = cls.serving.__enter__()
        cls.page = PageOnTheBoard(cls.url)

    @classmethod
    def tearDownClass(cls):
        cls.page.quit()
        cls.serving.__exit__(None, None, None)

    def test_a_daily_game_is_judged_and_stands_with_the_score_shown_and_a_watch_is_not_sent(self):
        page = self.page
        page.open()
        wait_for(lambda: page.element("BoardTools").is_displayed())
        # Opted out: a whole game and nothing reaches the board.
        page.js("zumbra.command('New')")
        page.js(PLAY_TO_END)
        close_game_over(page.driver)
        time.sleep(1)
        self.assertEqual(submissions(self.url), 0)

        page.opt_in("Page player")
        score = page.play_daily()
        self.assertGreater(score, 0)
        wait_for(lambda: page.status().startswith("Accepted"), timeout=30)
        self.assertTrue(page.status().startswith(f"Accepted: {score}, "), page.status())
        self.assertIn("today", page.status())
        self.assertIn(f"daily {get_json(self.url + 'api/v1/daily')['date']}\n",
                      page.js("return zumbra.core.lastReplay()"))
        daily = get_json(self.url + "api/v1/boards/daily")
        self.assertEqual([(e["rank"], e["name"], e["score"]) for e in daily["entries"]],
                         [(1, "Page player", score)])
        self.assertEqual(submissions(self.url), 1)

        # The board's own replay of it, watched in the page, plays to the same score and is
        # never sent back.
        replay = daily["entries"][0]["replay"]
        page.open(f"?replay=/api/v1/replays/{replay}.zrp")
        wait_for(lambda: page.js("return zumbra.core.watching()"))
        self.assertEqual(page.js(WATCH_TO_END), [MATCHED, score])
        close_game_over(page.driver)
        page.js("zumbra.command('Exit1')")
        time.sleep(1)
        self.assertEqual(submissions(self.url), 1)

    def test_score_board_opens_the_boards_page_beside_the_game(self):
        page = self.page
        page.open()
        wait_for(lambda: page.element("BoardTools").is_displayed())
        game = page.driver.current_window_handle
        page.element("BoardOpen").click()
        wait_for(lambda: len(page.driver.window_handles) == 2)
        board = next(h for h in page.driver.window_handles if h != game)
        page.driver.switch_to.window(board)
        try:
            wait_for(lambda: page.driver.execute_script("return document.readyState") == "complete")
            self.assertEqual(page.driver.current_url, self.url + "board")
        finally:
            page.driver.close()
            page.driver.switch_to.window(game)


class BoardDownTest(unittest.TestCase):
    """A board of its own, stopped and started again on the same port and database."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="zumbra-board-down-")
        self.page = None

    def tearDown(self):
        if self.page is not None:
            self.page.quit()
        shutil.rmtree(self.folder, ignore_errors=True)

    def play(self):
        page = self.page
        page.js("zumbra.command('New')")
        page.js(PLAY_TO_END)
        close_game_over(page.driver)
        return page.js("return zumbra.core.lastReplay()")

    def waiting(self):
        stored = self.page.js("return localStorage.getItem('zumbra/outbox')")
        return [] if stored is None else [entry["text"] for entry in json.loads(stored)]

    def test_games_played_while_the_board_is_down_arrive_once_each_in_order(self):
        with running_board(BOARD, SITE, folder=self.folder) as url:
            self.page = page = PageOnTheBoard(url)
            page.open()
            page.opt_in("Outbox player")
            page.driver.execute_async_script(FETCH_DAILY)  # the worker is active: offline next
        down = hold_port(url)
        games = []
        for count in (1, 2, 3):
            games.append(self.play())
            wait_for(lambda: page.status() == "Not sent: the board could not be reached. "
                     + (f"{count} games wait to be sent." if count > 1 else "1 game waits to be sent."),
                     timeout=20)
        # Loaded offline, the page shows nothing of the board and still keeps the game.
        page.open("?seed=9")
        self.assertTrue(page.js("return navigator.serviceWorker.controller !== null"))
        time.sleep(0.5)
        self.assertFalse(page.element("BoardTools").is_displayed())
        games.append(self.play())
        self.assertEqual(self.waiting(), games)

        port = int(url.rstrip("/").rsplit(":", 1)[1])
        down.close()
        with running_board(BOARD, SITE, port=port, folder=self.folder) as again:
            self.assertEqual(again, url)
            page.open()
            wait_for(lambda: page.status().startswith("Accepted: ") and self.waiting() == [], timeout=60)
            self.assertEqual((submissions(url), submissions(url, "repeated")), (4, 0))
            stored = [read_url(f"{url}api/v1/replays/{n}.zrp") for n in (1, 2, 3, 4)]
            self.assertEqual(stored, games)
            verdicts = [get_json(f"{url}api/v1/submissions/{n}")["status"] for n in (1, 2, 3, 4)]
            self.assertEqual(verdicts, ["accepted"] * 4)
            entries = get_json(url + "api/v1/boards/all-time")["entries"]
            self.assertEqual([e["name"] for e in entries], ["Outbox player"])


def read_url(url):
    with urllib.request.urlopen(url, timeout=5) as answer:
        return answer.read().decode()


if __name__ == "__main__":
    unittest.main()
