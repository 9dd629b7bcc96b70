"""The page on a score board sends nothing before the player opts in and never a watched game,
sends each game the player finishes once opted in and shows the board's answer only as text,
refuses a name exactly as the board would and in its words, and keeps its tick's pace whatever
the board does; served by anything but a board, it shows nothing of one."""
import os
import statistics
import sys
import time
import unittest

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(__file__))
from board_stand_in import StandInPageCase, stand_in_board  # noqa: E402
from page_driver import chromium, close_game_over, quit_chromium, served, wait_for  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SITE = os.environ.get("ZUMBRA_SITE", os.path.join(HERE, "../../build/site"))
WINDOW_REPLAY = os.path.join(HERE, "../sim/replays/window_game.zrp")
BOARD_NAMES = os.path.join(HERE, "../support/board_names.tsv")

# Plays the running game to its end as fast as the page can tick, the can sweeping and
# spraying; returns the score the page shows.
PLAY_TO_END = """
const page = window.zumbra;
for (let t = 0; t < 20000 && page.core.gameRunning(); ++t) {
  page.core.mouseMove(30 + (t * 53) % 510);
  if (t % 3 === 0) page.core.mouseDown();
  page.afterCall();
  page.tick();
}
return document.getElementById('pnlScore').textContent;
"""

# Presses Daily swarm and plays that game to its end, ticks of the page's clock kept out;
# returns whether "Daily" showed while it ran and whether it still shows after.
PLAY_DAILY = """
document.getElementById('DailySwarm').click();
const shown = !document.getElementById('DailyOverlay').hidden && zumbra.core.gameRunning();
""" + PLAY_TO_END.replace("return document.getElementById('pnlScore').textContent;",
                          "return [shown, !document.getElementById('DailyOverlay').hidden];")

# Presses New Game, which ends the game before it, and keeps the time of that and of each tick
# the page's own clock runs from then on.
NEW_AND_TIME_TICKS = """
const page = window.zumbra;
const tick = page.tick.bind(page);
page.tick = () => { window.tickTimes.push(performance.now()); tick(); };
window.tickTimes = [performance.now()];
page.command('New');
"""

# What the page's own rule says of each name, given as UTF-16 code units so that a surrogate
# alone reaches it as it is.
NAME_PROBLEMS = """
const [names, done] = arguments;
import("./board.js").then(
  (board) => done(names.map((units) => board.nameProblem(String.fromCharCode(...units)))),
  (error) => done(String(error)));
"""


def board_names():
    """The shared table's cases a page can hold, as (what, UTF-16 code units, refusal or None):
    a name with a raw byte (\\xHH) is no string and is left to the board's and window's tests."""
    cases = []
    with open(BOARD_NAMES, encoding="utf-8") as table:
        for line in table:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            what, escaped, verdict = line.split("\t")
            points = unescaped(escaped)
            if points is None:
                continue
            units = []
            for point in points:
                if point >= 0x10000:
                    units += [0xD800 + ((point - 0x10000) >> 10), 0xDC00 + (point & 0x3FF)]
                else:
                    units.append(point)
            cases.append((what, units, None if verdict == "taken" else verdict))
    return cases


def unescaped(escaped):
    """The code points the name stands for, or None when it holds a raw byte."""
    points, at = [], 0
    while at < len(escaped):
        if escaped[at] != "\\":
            points.append(ord(escaped[at]))
            at += 1
        elif escaped[at + 1] == "\\":
            points.append(ord("\\"))
            at += 2
        elif escaped[at + 1] == "x":
            return None
        else:
            digits = {"u": 4, "U": 8}[escaped[at + 1]]
            points.append(int(escaped[at + 2:at + 2 + digits], 16))
            at += 2 + digits
    return points


WATCH_TO_END = """
const page = window.zumbra;
for (let t = 0; t < 100000 && page.core.watching(); ++t) page.tick();
return page.core.verdict().outcome;
"""


class BoardPageTest(StandInPageCase):
    SITE = SITE

    def open(self, query="?seed=5"):
        """The page afresh, nothing kept from an earlier case, its board controls shown."""
        self.driver.get(self.url + "art/mainicon.png")
        self.js("localStorage.clear()")
        self.driver.get(self.url + query)
        wait_for(lambda: self.js("return window.zumbraFirstFrame"))
        wait_for(lambda: self.element("BoardTools").is_displayed())

    def opt_in(self, name="Tester"):
        self.element("BoardName").send_keys(name)
        self.element("BoardSend").click()

    def status(self):
        return self.element("BoardStatus").text

    def play_game(self):
        self.js("zumbra.command('New')")
        shown = self.js(PLAY_TO_END)
        close_game_over(self.driver)
        return int(shown.split(":")[1])

    def test_nothing_is_sent_while_opted_out(self):
        self.open()
        self.play_game()
        self.js("zumbra.command('New'); zumbra.command('New')")
        time.sleep(1)
        self.assertEqual(self.board.paths(), ["GET /api/v1/daily"])
        self.assertEqual(self.status(), "")

    def test_each_finished_game_is_sent_once_opted_in_and_its_ranks_shown(self):
        self.open()
        self.opt_in()
        score = self.play_game()
        wait_for(lambda: self.status().startswith("Accepted"))
        self.assertEqual(self.status(), f"Accepted: {score}, #1 all time, #1 this week, #2 today.")
        sent = self.board.submitted()
        self.assertEqual(len(sent), 1)
        self.assertEqual(sent[0]["text"], self.js("return zumbra.core.lastReplay()"))
        token = self.board.players[1]["token"]
        self.assertEqual(sent[0]["auth"], f"Bearer 1:{token}")
        self.assertEqual(self.board.players[1]["name"], "Tester")
        # The next game goes under the same player, and a new name follows it to the board,
        # without the space typed after it.
        self.element("BoardName").send_keys("2 ")
        self.play_game()
        wait_for(lambda: self.status().startswith("Accepted: ") and "#2 all time" in self.status())
        self.assertEqual([s["auth"] for s in self.board.submitted()], [f"Bearer 1:{token}"] * 2)
        self.assertEqual(self.board.players[1]["name"], "Tester2")
        self.assertEqual(len(self.board.players), 1)

    def test_a_board_that_forgot_the_player_gets_a_new_one(self):
        self.open()
        self.opt_in()
        self.play_game()
        wait_for(lambda: self.status().startswith("Accepted"))
        self.board.players.clear()
        self.play_game()
        wait_for(lambda: self.status().startswith("Accepted") and "#2 all time" in self.status())
        self.assertEqual(list(self.board.players), [2])
        self.assertEqual(self.board.submitted()[1]["auth"], f"Bearer 2:{self.board.players[2]['token']}")

    def test_the_name_is_the_last_high_score_name_until_one_is_typed(self):
        self.open()
        for typed, shown in (("Ace", "Ace"), ("Bee", "Ace")):
            self.js("zumbra.command('New')")
            self.js(PLAY_TO_END)
            wait_for(lambda: self.js("return document.getElementById('MessageBox').open"))
            self.element("MessageBox").find_element(By.CSS_SELECTOR, ".ok").click()
            wait_for(lambda: self.element("Edit1").is_displayed())
            self.element("Edit1").send_keys(typed)
            self.element("btnOK").click()
            self.assertEqual(self.element("BoardName").get_attribute("value"), shown)
        self.driver.refresh()
        wait_for(lambda: self.element("BoardTools").is_displayed())
        self.assertEqual(self.element("BoardName").get_attribute("value"), "Ace")

    def test_the_page_refuses_a_name_as_the_board_would_and_says_why(self):
        self.open()
        cases = board_names()
        problems = self.driver.execute_async_script(NAME_PROBLEMS, [units for _, units, _ in cases])
        for (what, _, refusal), problem in zip(cases, problems, strict=True):
            with self.subTest(what):
                self.assertEqual(problem, refusal)
        # A zero-width space, which the page once let through to the board's refusal: the game
        # waits for a name the board takes.
        self.element("BoardSend").click()
        self.js("document.getElementById('BoardName').value = 'Ada\\u200b'")
        self.play_game()
        wait_for(lambda: self.status() != "")
        self.assertEqual(self.status(),
                         "Not sent: a name may not hold control characters. 1 game waits to be sent.")
        self.assertEqual(self.board.paths(), ["GET /api/v1/daily"])

    def test_the_daily_swarm_starts_alike_whatever_came_before_and_shows_daily(self):
        self.open()
        self.opt_in()
        replays = []
        for warm_up in (0, 40):
            self.js("zumbra.command('New');" + "zumbra.tick();" * warm_up)
            self.assertEqual(self.js(PLAY_DAILY), [True, False])
            close_game_over(self.driver)
            replays.append(self.js("return zumbra.core.lastReplay()"))
        self.assertEqual(replays[0], replays[1])
        self.js("zumbra.command('New')")
        self.assertFalse(self.element("DailyOverlay").is_displayed())
        wait_for(lambda: len(self.board.submitted()) == 4)
        self.assertEqual([s["text"] for s in self.board.submitted()][1::2], replays)

    def test_a_watched_game_is_never_sent(self):
        with open(WINDOW_REPLAY, "rb") as f:
            replay = list(f.read())
        self.open()
        self.opt_in()
        refused = self.js("const r = zumbra.core.watch(new Uint8Array(arguments[0]));"
                          "zumbra.afterCall(); return r;", replay)
        self.assertIsNone(refused)
        self.assertEqual(self.js(WATCH_TO_END), 2)
        close_game_over(self.driver)
        self.js("zumbra.command('Exit1')")
        time.sleep(1)
        self.assertEqual(self.board.submitted(), [])

    def test_the_boards_words_are_shown_as_text(self):
        self.board.reason = "<b id='injected'>line 3</b>: not a New Game"
        self.open()
        self.opt_in()
        self.play_game()
        wait_for(lambda: self.status().startswith("Rejected"))
        self.assertEqual(self.status(), f"Rejected: {self.board.reason}")
        self.assertEqual(self.driver.find_elements(By.ID, "injected"), [])

    def tick_gaps(self, mode):
        """The gaps from New Game through 30 ticks of the game it starts while the board,
        answering as `mode`, is sent the game New Game ended; with mode None the player has
        not opted in."""
        self.board.mode = "board"
        self.open()
        if mode is not None:
            self.opt_in()
            self.board.mode = mode
        self.js("zumbra.command('New')")
        for _ in range(3):
            self.js("zumbra.tick()")
        self.js(NEW_AND_TIME_TICKS)
        times = wait_for(lambda: (t := self.js("return window.tickTimes")) and len(t) >= 31 and t, timeout=20)
        self.assertTrue(self.js("return zumbra.core.gameRunning()"))
        return [b - a for a, b in zip(times, times[1:31])]

    def test_a_board_slow_wrong_or_broken_never_holds_a_tick(self):
        unsent = self.tick_gaps(None)
        self.assertEqual(self.board.paths(), ["GET /api/v1/daily"])
        for mode, shown in (("board", "Accepted: "), ("slow", "Sending the last game..."),
                            ("garbage", "Not sent: the board's answer was too long."),
                            ("error", "Not sent: it answered 500.")):
            with self.subTest(mode=mode):
                gaps = self.tick_gaps(mode)
                self.assertTrue(self.status().startswith(shown), self.status())
                self.assertIn("POST /api/v1/players", self.board.paths())
                self.assertLess(abs(statistics.median(gaps) - statistics.median(unsent)), 15,
                                (gaps, unsent))
                self.assertLess(max(gaps), max(unsent) + 100, (gaps, unsent))


# The daily start as the page fetches it now, through its service worker once that is active.
FETCH_DAILY = """
const done = arguments[0];
navigator.serviceWorker.ready
  .then(() => fetch("/api/v1/daily").then((r) => r.json()))
  .then((daily) => caches.keys().then(async (names) => {
    const kept = [];
    for (const name of names) {
      for (const request of await (await caches.open(name)).keys()) kept.push(request.url);
    }
    done({ state: daily.random.state, controlled: navigator.serviceWorker.controller !== null,
           kept: kept.filter((url) => url.includes("/api/")) });
  }), (e) => done(String(e)));
"""


class WorkerTest(unittest.TestCase):
    """The service worker keeps the page's files, never the board's answers."""

    def test_the_boards_answers_never_come_from_the_workers_cache(self):
        driver = chromium()
        try:
            with stand_in_board(SITE) as (url, board):
                driver.get(url + "?seed=3")
                wait_for(lambda: driver.execute_script("return window.zumbraFirstFrame"))
                driver.execute_async_script(FETCH_DAILY)
                driver.get(url + "?seed=3")  # now under the worker
                wait_for(lambda: driver.execute_script("return window.zumbraFirstFrame"))
                first = driver.execute_async_script(FETCH_DAILY)
                board.daily["random"]["state"] = "00000000000000aa"
                second = driver.execute_async_script(FETCH_DAILY)
        finally:
            quit_chromium(driver)
        self.assertEqual(first, {"state": "0123456789abcdef", "controlled": True, "kept": []})
        self.assertEqual(second, {"state": "00000000000000aa", "controlled": True, "kept": []})


class NoBoardTest(unittest.TestCase):
    """Served as scripts/web serves it, with no board behind the page."""

    def test_nothing_of_a_board_shows(self):
        driver = chromium()
        try:
            with served(os.path.abspath(SITE)) as url:
                driver.get(url + "?seed=3")
                wait_for(lambda: driver.execute_script("return window.zumbraFirstFrame"))
                time.sleep(0.5)
                self.assertFalse(driver.find_element(By.ID, "BoardTools").is_displayed())
                self.assertFalse(driver.find_element(By.ID, "BoardOpen").is_displayed())
        finally:
            quit_chromium(driver)


if __name__ == "__main__":
    unittest.main()
