"""The board page shows what zumbra-board ranks, as text: a name made of markup and script
stays text and runs nothing, the pages and a player's place move as the address says, a
failed board says so and recovers, and Watch plays the game's replay in the game page to its
recorded end."""
import os
import sys
import tempfile
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../web"))
sys.path.insert(0, HERE)
from board_server import BoardServer, record  # noqa: E402
from page_driver import chromium, quit_chromium, served, wait_for  # noqa: E402

SITE = os.environ.get("ZUMBRA_SITE", os.path.join(HERE, "../../build/site"))

# Names that are markup: the first three set window.owned if ever parsed as markup, the last
# would lose its tags and show "&" for its entity.
HOSTILE_NAMES = ["<img src=x onerror=owned=1>", "<script>owned=2</script>",
                 "<svg onload=owned=3>", "a&amp;b <b>c</b>"]
GAMES = 27  # one more than a page and a row: the second page has two rows
PAGE_ROWS = 25
MATCHED = 2  # the game page's verdict when a watched replay ended as recorded

# Runs the game page's timer as fast as it can until the replay being watched has ended.
WATCH_TO_END = """
const page = window.zumbra;
for (let t = 0; t < 1000000 && page.core.watching(); ++t) page.tick();
return [page.core.verdict().outcome, page.core.score()];
"""

ROWS = """
return [...document.querySelectorAll('#Rows tr')].map((tr) =>
  [...tr.cells].slice(0, 5).map((td) => td.textContent).concat([tr.classList.contains('player')]));
"""


class BoardPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = BoardServer(workers=None, site=SITE)
        cls.addClassCleanup(cls.server.stop)
        cls.server.url = f"http://127.0.0.1:{cls.server.port}"
        cls.players = {}  # name -> id
        names = HOSTILE_NAMES + [f"Bee {n}" for n in range(len(HOSTILE_NAMES), GAMES)]
        submissions = []
        for seed, name in enumerate(names, start=1):
            player = cls.server.add_player(name)
            cls.players[name] = player[0]
            submissions.append(cls.server.submit(player, record(seed).text)["id"])
        for id in submissions:
            verdict = cls.server.verdict(id)
            if verdict["status"] != "accepted":
                raise AssertionError(f"submission {id} was not accepted: {verdict}")
        cls.ranked = cls.server.call("GET", "/api/v1/boards/all-time?limit=100")["entries"]
        cls.driver = chromium(1024, 900)
        cls.addClassCleanup(quit_chromium, cls.driver)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def open(self, hash=""):
        self.driver.get("about:blank")  # a new page, not the same one's next address
        self.driver.get_log("browser")  # what an earlier page said is not this page's
        self.driver.get(f"{self.server.url}/board{hash}")
        return self.settled()

    def settled(self):
        """The rows once the board has answered, each as rank, name, score, ticks, date, and
        whether it is marked as the player's."""
        wait_for(lambda: self.js("return document.getElementById('BoardPanel').dataset.state") not in
                 (None, "loading"))
        return self.js(ROWS)

    def text(self, id):
        return self.driver.find_element(By.ID, id).text

    def expected(self, first, last, player=None):
        return [[str(e["rank"]), e["name"], str(e["score"]), str(e["ticks"]),
                 f"{e['date'][:10]} {e['date'][11:16]}", e["name"] == player]
                for e in self.ranked[first - 1:last]]

    def our_complaints(self):
        return [e["message"] for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]

    def rank_of(self, name):
        return [e["name"] for e in self.ranked].index(name) + 1

    def test_every_name_shows_as_text_and_runs_nothing(self):
        for address, first, last in [("", 1, PAGE_ROWS), ("#all-time/26", 26, GAMES)]:
            with self.subTest(address=address):
                self.assertEqual(self.open(address), self.expected(first, last))
                self.assertIsNone(self.js("return window.owned"))
                # Only the page's own elements in the rows (a time and a link): nothing a name made.
                self.assertEqual(self.js("return document.querySelectorAll('#Rows img, #Rows script, #Rows svg, #Rows b').length"), 0)
                self.assertEqual(self.js("return document.querySelectorAll('#Rows td > *').length"), 2 * (last - first + 1))
                self.assertEqual(self.our_complaints(), [])
        for name in HOSTILE_NAMES:
            with self.subTest(name=name):
                self.open(f"#all-time/{self.rank_of(name)}")
                self.assertEqual(self.js("return document.querySelector('#Rows td.name').textContent"), name)

    def test_the_address_chooses_the_board_and_its_page(self):
        cases = [  # address, the first and last rank shown, the range, Previous and Next enabled
            ("", 1, 25, "1\u201325 of 27", False, True),
            ("#all-time/26", 26, 27, "26\u201327 of 27", True, False),
            ("#all-time/3", 3, 27, "3\u201327 of 27", True, False),
            ("#week/26", 26, 27, "26\u201327 of 27", True, False),
            ("#all-time/900", 26, 27, "26\u201327 of 27", True, False),  # past the end: the last page
            ("#nonsense/x", 1, 25, "1\u201325 of 27", False, True),
        ]
        for address, first, last, shown, previous, following in cases:
            with self.subTest(address=address):
                self.assertEqual(self.open(address), self.expected(first, last))
                self.assertEqual(self.text("Range"), shown)
                self.assertEqual(self.driver.find_element(By.ID, "Previous").is_enabled(), previous)
                self.assertEqual(self.driver.find_element(By.ID, "Next").is_enabled(), following)

    def test_next_previous_and_back_move_between_pages(self):
        self.open("#all-time")
        self.driver.find_element(By.ID, "Next").click()
        wait_for(lambda: self.text("Range") == "26\u201327 of 27")
        self.assertEqual(self.settled(), self.expected(26, 27))
        self.driver.find_element(By.ID, "Previous").click()
        wait_for(lambda: self.text("Range") == "1\u201325 of 27")
        self.assertEqual(self.settled(), self.expected(1, 25))
        self.driver.back()
        wait_for(lambda: self.text("Range") == "26\u201327 of 27")
        self.assertTrue(self.driver.current_url.endswith("#all-time/26"))

    def test_the_daily_tab_is_empty_until_someone_plays_it(self):
        self.open("#all-time")
        self.driver.find_element(By.ID, "Tab-daily").click()
        self.assertEqual(self.settled(), [])
        self.assertEqual(self.text("StatusText"), "No one has played today's daily swarm yet.")
        self.assertEqual(self.js("return document.getElementById('Tab-daily').getAttribute('aria-selected')"), "true")
        self.assertFalse(self.driver.find_element(By.ID, "Next").is_enabled())

    def test_find_me_shows_the_player_among_its_neighbours(self):
        cases = [  # the player's rank, the ranks shown
            (1, 1, 6), (14, 9, 19), (27, 22, 27),
        ]
        for rank, first, last in cases:
            name = self.ranked[rank - 1]["name"]
            with self.subTest(rank=rank):
                self.open("#all-time/26")
                box = self.driver.find_element(By.ID, "PlayerId")
                box.clear()
                box.send_keys(str(self.players[name]) + "\n")
                wait_for(lambda: "/player/" in self.driver.current_url)
                self.assertEqual(self.settled(), self.expected(first, last, player=name))
                self.assertEqual(self.text("Range"), f"{first}\u2013{last} of 27")
        # Anything but a whole number is refused by the form itself, and nothing is asked.
        self.open("#all-time/26")
        self.driver.find_element(By.ID, "PlayerId").send_keys("7 or 1=1\n")
        self.assertFalse(self.js("return document.getElementById('PlayerId').validity.valid"))
        self.assertTrue(self.driver.current_url.endswith("#all-time/26"))

    def test_a_player_not_on_the_board_is_told_why(self):
        late = self.server.add_player("Late bee")[0]
        cases = [  # address, what the page says, whether it offers to try again
            (f"#week/player/{late}", f"Player {late} has no game on this board.", False),
            ("#week/player/999999999",
             "The board could not be loaded: the server answered 404: no player 999999999.", False),
        ]
        for address, said, retry in cases:
            with self.subTest(address=address):
                self.assertEqual(self.open(address), [])
                self.assertEqual(self.text("StatusText"), said)
                self.assertEqual(self.driver.find_element(By.ID, "Retry").is_displayed(), retry)

    def test_a_board_that_fails_says_so_and_tries_again(self):
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": ["*/api/v1/boards/week*"]})
        try:
            self.assertEqual(self.open("#week"), [])
            self.assertTrue(self.text("StatusText").startswith("The board could not be loaded: the server did not answer"))
            self.assertTrue(self.driver.find_element(By.ID, "Retry").is_displayed())
        finally:
            self.driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": []})
        self.driver.find_element(By.ID, "Retry").click()
        wait_for(lambda: self.js("return document.getElementById('BoardPanel').dataset.state") == "rows")
        self.assertEqual(self.settled(), self.expected(1, 25))

    def test_the_arrow_keys_move_between_tabs(self):
        cases = [  # the tab chosen first, the key, the board it leads to
            ("all-time", Keys.ARROW_RIGHT, "week"), ("daily", Keys.ARROW_RIGHT, "all-time"),
            ("all-time", Keys.ARROW_LEFT, "daily"), ("daily", Keys.HOME, "all-time"),
            ("all-time", Keys.END, "daily"),
        ]
        for start, key, board in cases:
            with self.subTest(start=start, key=key):
                self.open(f"#{start}")
                self.driver.find_element(By.ID, f"Tab-{start}").send_keys(key)
                self.settled()
                self.assertTrue(self.driver.current_url.endswith(f"#{board}"))
                self.assertEqual(self.js("return document.activeElement.id"), f"Tab-{board}")

    def test_both_pages_run_under_their_policies_and_neither_may_be_framed(self):
        """Every page comes with a Content-Security-Policy that allows nothing inline: the game
        compiles its WebAssembly, plays with its sounds and registers its offline worker
        under it, and the browser reports nothing refused."""
        self.driver.get("about:blank")
        self.driver.get_log("browser")
        self.driver.get(f"{self.server.url}/")
        wait_for(lambda: self.js("return window.zumbraFirstFrame"), timeout=20)
        self.driver.find_element(By.TAG_NAME, "body").send_keys(Keys.F2)
        wait_for(lambda: self.js("return zumbra.core.score() >= 0 && !zumbra.core.watching()"))
        for _ in range(50):
            self.js("zumbra.tick()")
        registered = self.driver.execute_async_script(
            "navigator.serviceWorker.ready.then(() => arguments[0](true), () => arguments[0](false));")
        self.assertTrue(registered)
        self.assertEqual(self.our_complaints(), [])
        self.open()
        self.assertEqual(self.our_complaints(), [])
        # Another site's page that puts the board in a frame gets the browser's refusal in it.
        with tempfile.TemporaryDirectory() as folder, served(folder) as other_site:
            for n, path in enumerate(("/", "/board")):
                with self.subTest(path):
                    with open(os.path.join(folder, f"frame{n}.html"), "w") as f:
                        f.write(f"<iframe id='Framed' src='{self.server.url}{path}'></iframe>")
                    self.driver.get(f"{other_site}frame{n}.html")
                    try:
                        wait_for(lambda: self.framed_url() not in ("", "about:blank"), timeout=10)
                        self.assertTrue(self.framed_url().startswith("chrome-error:"),
                                        self.framed_url())
                    finally:
                        self.driver.switch_to.default_content()

    def framed_url(self):
        self.driver.switch_to.default_content()
        self.driver.switch_to.frame("Framed")
        return self.js("return document.URL")

    def test_watch_plays_the_replay_to_its_recorded_end(self):
        rank = self.rank_of(HOSTILE_NAMES[0])
        game = self.ranked[rank - 1]
        self.open(f"#all-time/{rank}")
        self.driver.find_element(By.CSS_SELECTOR, "#Rows a").click()
        wait_for(lambda: self.js("return window.zumbraFirstFrame"), timeout=20)
        self.assertTrue(self.driver.current_url.endswith(f"/?replay=/api/v1/replays/{game['replay']}.zrp"))
        wait_for(lambda: self.js("return zumbra.core.watching()"))
        outcome, score = self.js(WATCH_TO_END)
        self.assertEqual(outcome, MATCHED)
        self.assertEqual(score, game["score"])


if __name__ == "__main__":
    unittest.main()
