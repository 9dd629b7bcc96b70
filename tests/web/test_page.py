"""The page plays the same game as the window: it loads cleanly, F2 starts a game with bees on
the canvas, the mouse moves the can and a click sprays, and a high-score name survives a reload."""
import os
import sys
import tempfile
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(__file__))
from page_driver import PageCase, wait_for  # noqa: E402

SITE = os.environ.get("ZUMBRA_SITE", os.path.join(os.path.dirname(__file__), "../../build/site"))
FIELD_W, FIELD_H = 569, 385

# Non-black pixels of the playfield canvas within rows [top, bottom).
COUNT_LIT = """
const [top, bottom] = arguments;
const c = document.getElementById('imgSpace').getContext('2d');
const d = c.getImageData(0, top, 569, bottom - top).data;
let n = 0;
for (let i = 0; i < d.length; i += 4) if (d[i] || d[i + 1] || d[i + 2]) ++n;
return n;
"""

# Plays the current game to its end as fast as the page can tick: the can sweeps the field
# and sprays every tick. Returns the final score.
PLAY_TO_END = """
const page = window.zumbra;
for (let t = 0; t < 20000 && page.core.gameRunning(); ++t) {
  page.core.mouseMove(40 + (t * 37) % 490);
  page.core.mouseDown();
  page.afterCall();
  page.tick();
}
return page.core.score();
"""


class PageTest(PageCase):
    @classmethod
    def site_folder(cls):
        return os.path.abspath(SITE)

    def open(self, query="?seed=7"):
        super().open(query)

    def canvas(self):
        return self.driver.find_element(By.ID, "imgSpace")

    def start_game(self):
        ActionChains(self.driver).send_keys(Keys.F2).perform()
        wait_for(lambda: self.js("return zumbra.core.gameRunning()"))

    def our_complaints(self):
        # Served with no score board behind it, the page's one probe for a board is answered
        # 404, which the browser logs as a failed load: the answer the page expects here.
        probe = f"{self.url}api/v1/daily - Failed to load resource: the server responded with a status of 404"
        return [e for e in self.driver.get_log("browser")
                if (e["level"] in ("WARNING", "SEVERE") and self.url in e.get("message", "")
                    or e["level"] == "SEVERE") and not e.get("message", "").startswith(probe)]

    def test_loads_and_plays_without_a_console_complaint(self):
        self.open()
        self.start_game()
        ActionChains(self.driver).move_to_element(self.canvas()).click().perform()
        wait_for(lambda: self.js("return zumbra.core.score() >= 0 && performance.now() > zumbraFirstFrame + 1500"))
        self.assertEqual(self.our_complaints(), [])

    def test_first_frame_shows_the_can_on_black(self):
        self.open()
        self.assertEqual(self.js(COUNT_LIT, 0, 300), 0)
        self.assertGreater(self.js(COUNT_LIT, 320, 380), 0)

    def test_f2_starts_a_game_and_bees_appear(self):
        self.open()
        self.assertFalse(self.js("return zumbra.core.gameRunning()"))
        self.start_game()
        # The bees enter from above and come down within a few ticks.
        wait_for(lambda: self.js(COUNT_LIT, 0, 300) > 50, timeout=5)
        self.assertGreater(self.js("return zumbra.core.activeBees()"), 0)
        self.assertEqual(self.driver.find_element(By.ID, "pnlScore").text, "Score: 0")

    def can_drawn_at(self, x):
        return self.js(
            "const c=document.getElementById('imgSpace').getContext('2d');"
            "const d=c.getImageData(arguments[0]-5,330,10,30).data;"
            "for(let i=0;i<d.length;i+=4) if(d[i]||d[i+1]||d[i+2]) return true; return false;", x)

    def test_mouse_moves_the_held_can_and_a_click_sprays(self):
        self.open()
        ActionChains(self.driver).move_to_element(self.canvas()).perform()
        self.start_game()
        # The hold is Pointer Lock: the page moves its own cursor by the mouse's motion.
        wait_for(lambda: self.js("return document.pointerLockElement === imgSpace"))
        ActionChains(self.driver).move_by_offset(1, 0).perform()
        start = wait_for(lambda: self.js("return zumbra.core.canX()"))
        for dx in (-150, 300):
            ActionChains(self.driver).move_by_offset(dx, 0).perform()
            target = start + dx
            wait_for(lambda: self.js("return zumbra.core.canX()") == target)
            wait_for(lambda: self.can_drawn_at(target))
            start = target
        self.assertEqual(self.js("return zumbra.core.shotsInFlight()"), 0)
        ActionChains(self.driver).click().perform()
        wait_for(lambda: self.js("return zumbra.core.shotsInFlight()") > 0)

    def test_losing_the_hold_pauses_the_game(self):
        # Escape is the browser's own key and never reaches a page, so the test lets go of the
        # lock the way the browser does when Escape is pressed.
        self.open()
        self.start_game()
        wait_for(lambda: self.js("return document.pointerLockElement === imgSpace"))
        self.js("document.exitPointerLock()")
        wait_for(lambda: self.js("return document.pointerLockElement === null"))
        wait_for(lambda: "checked" in self.driver.find_element(By.ID, "Pause").get_attribute("class"))
        self.assertFalse(self.js("return zumbra.core.timerEnabled()"))

    def test_a_hidden_page_pauses_and_waits(self):
        self.open()
        self.start_game()
        self.js("Object.defineProperty(document, 'hidden', {value: true, configurable: true});"
                "document.dispatchEvent(new Event('visibilitychange'))")
        wait_for(lambda: "checked" in self.driver.find_element(By.ID, "Pause").get_attribute("class"))
        self.js("delete document.hidden; document.dispatchEvent(new Event('visibilitychange'))")
        self.assertFalse(self.js("return zumbra.core.timerEnabled()"))
        ActionChains(self.driver).send_keys(Keys.F3).perform()
        wait_for(lambda: self.js("return zumbra.core.timerEnabled()"))

    def test_the_playfield_grows_by_whole_factors(self):
        self.open()
        try:
            for width, height, factor in ((1300, 1100, 2), (1900, 1500, 3), (700, 700, 1)):
                self.driver.set_window_size(width, height)
                wait_for(lambda: self.js("return zumbra.layout.scale") == factor)
                self.assertEqual(self.canvas().size, {"width": 569 * factor, "height": 385 * factor})
        finally:
            self.driver.set_window_size(1024, 768)

    def test_a_free_cursor_places_the_can_where_it_points(self):
        self.open()
        for x in (100, 450):
            ActionChains(self.driver).move_to_element_with_offset(
                self.canvas(), x - FIELD_W // 2, 0).perform()
            wait_for(lambda: self.js("return zumbra.core.canX()") in (x, x - 1))

    def test_space_in_a_game_sprays_and_never_presses_the_focused_button(self):
        self.open()
        self.start_game()
        self.assertEqual(self.js("return document.activeElement.id"), "btnNew")
        wait_for(lambda: self.js("return zumbra.core.shotsInFlight()") == 0)
        ActionChains(self.driver).send_keys(Keys.SPACE).perform()
        # New Game was not pressed when Space came up: it would have cleared the shot. Both are
        # read at once, as the shot may meet a bee or end its flight between two looks.
        wait_for(lambda: self.js(
            "return zumbra.core.shotsInFlight() > 0 && zumbra.core.gameRunning()"))

    def test_held_arrow_repeats_grow_the_step_and_only_the_last_acts(self):
        self.open()
        self.start_game()
        ActionChains(self.driver).send_keys(Keys.F3).perform()  # no timer ticks from here on
        wait_for(lambda: not self.js("return zumbra.core.timerEnabled()"))
        start = self.js("return zumbra.core.canX()")
        # A held key: one key-down, then the browser's auto-repeats, each a key-down of its own.
        self.js("""for (const repeat of [false, true, true])
                     window.dispatchEvent(new KeyboardEvent('keydown',
                       {code: 'ArrowRight', key: 'ArrowRight', keyCode: 39, repeat, bubbles: true}));
                   zumbra.tick();""")
        self.assertEqual(self.js("return zumbra.core.canX()"), start + 28)  # steps 20, 24, 28

    def test_about_and_high_scores_leave_the_game_running_behind_them(self):
        self.open()
        self.start_game()
        for command, dialog, close in (("About", "AboutBox", "#OKButton"),
                                       ("High", "HighScores", "#btnCancel")):
            self.js(f"zumbra.command('{command}')")
            wait_for(lambda: self.js(f"return document.getElementById('{dialog}').open"))
            ticks = self.js("return zumbra.core.ticks()")
            wait_for(lambda: self.js("return zumbra.core.ticks()") >= ticks + 3)
            self.driver.find_element(By.CSS_SELECTOR, close).click()
        self.assertTrue(self.js("return zumbra.core.gameRunning()"))

    def test_f1_shows_the_help_contents_from_the_help_file(self):
        self.open()
        ActionChains(self.driver).send_keys(Keys.F1).perform()
        body = wait_for(lambda: self.js("return document.getElementById('HelpWindow').open")
                        and self.driver.find_element(By.ID, "HelpBody"))
        wait_for(lambda: "Contents" in body.text)
        body.find_element(By.LINK_TEXT, "Playing the game").click()
        wait_for(lambda: "Moving the can" in body.text)

    def test_exit_ends_the_game_and_shows_the_closing_screen(self):
        self.open()
        self.start_game()
        # While the playfield holds the pointer the buttons cannot be clicked: let go first.
        wait_for(lambda: self.js("return document.pointerLockElement === imgSpace"))
        self.js("document.exitPointerLock()")
        wait_for(lambda: self.js("return document.pointerLockElement === null"))
        self.driver.find_element(By.ID, "btnExit").click()
        wait_for(lambda: self.driver.find_element(By.ID, "ClosedScreen").is_displayed())
        self.assertFalse(self.driver.find_element(By.ID, "SpaceFrm").is_displayed())
        self.assertFalse(self.js("return zumbra.clock.enabled"))
        self.assertTrue(self.js("return zumbra.core.lastReplay().length > 0"))

    def import_table(self, data):
        with tempfile.NamedTemporaryFile(suffix=".dat", delete=False) as f:
            f.write(data)
        try:
            self.driver.find_element(By.ID, "ImportFile").send_keys(f.name)
            wait_for(lambda: self.js("return localStorage.getItem('zumbra/zuhigh.dat') !== null")
                     or self.js("return document.getElementById('ErrorBox').open"))
        finally:
            os.unlink(f.name)

    def test_an_imported_table_is_kept_and_a_bad_one_refused(self):
        self.open()
        self.js("localStorage.clear()")
        table = b"Ann\r\nBob\r\nC\r\nD\r\nE\r\nF\r\n900\r\n800\r\n700\r\n600\r\n500\r\n400\r\n\r\n"
        self.import_table(table)
        self.assertEqual(self.js("return localStorage.getItem('zumbra/zuhigh.dat')"), table.decode())
        done = self.driver.find_element(By.ID, "MessageBox")
        wait_for(lambda: done.get_attribute("open") is not None)
        self.assertIn("was imported: it is now the high-score table.", done.text)
        done.find_element(By.CLASS_NAME, "ok").click()
        self.import_table(b"Ann\nBob\nC\nD\nE\nF\n900\n8OO\n700\n600\n500\n400\n")
        box = self.driver.find_element(By.ID, "ErrorBox")
        wait_for(lambda: box.get_attribute("open") is not None)
        self.assertIn("was not imported: line 8: '8OO' is not a valid integer value. The table is kept.",
                      box.text)
        box.find_element(By.CLASS_NAME, "ok").click()
        self.assertEqual(self.js("return localStorage.getItem('zumbra/zuhigh.dat')"), table.decode())
        self.js("zumbra.command('High')")
        self.assertEqual(self.driver.find_element(By.ID, "Name2").text, "Bob")
        self.assertEqual(self.driver.find_element(By.ID, "Score2").text, "800")
        self.driver.find_element(By.ID, "btnCancel").click()

    def test_a_qualifying_name_survives_a_reload(self):
        self.open()
        self.js("localStorage.clear()")
        self.start_game()
        final = self.js(PLAY_TO_END)
        self.assertGreater(final, 0)
        box = wait_for(lambda: self.driver.find_element(By.ID, "MessageBox").get_attribute("open") is not None
                       and self.driver.find_element(By.ID, "MessageBox"))
        self.assertIn(f"Score = {final}", box.text)
        box.find_element(By.CLASS_NAME, "ok").click()
        edit = wait_for(lambda: self.driver.find_element(By.ID, "Edit1").is_displayed()
                        and self.driver.find_element(By.ID, "Edit1"))
        edit.send_keys("Ann Bee")
        self.driver.find_element(By.ID, "btnOK").click()
        self.open()
        self.driver.find_element(By.CSS_SELECTOR, "#MainMenu1 .menu .menutitle").click()
        self.driver.find_element(By.ID, "High").click()
        wait_for(lambda: self.driver.find_element(By.ID, "HighScores").get_attribute("open") is not None)
        self.assertEqual(self.driver.find_element(By.ID, "Name1").text, "Ann Bee")
        self.assertEqual(self.driver.find_element(By.ID, "Score1").text, str(final))


if __name__ == "__main__":
    unittest.main()
