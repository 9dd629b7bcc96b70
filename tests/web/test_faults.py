"""The page sets no traps: Exit ends the game for good, menus and boxes can always be reached
and answered, names and messages read clearly, a hidden page is silent, and what it shows is
described to assistive technology."""
import os
import socket
import sys
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(__file__))
from page_driver import PageCase, wait_for  # noqa: E402

SITE = os.environ.get("ZUMBRA_SITE", os.path.join(os.path.dirname(__file__), "../../build/site"))

LOCKED = "return document.pointerLockElement === imgSpace"
# An old 8-bit table: the first name ends in a Latin-1 e-acute.
OLD_TABLE = "caf\xe9\r\nB\r\nC\r\nD\r\nE\r\nF\r\n600\r\n500\r\n400\r\n300\r\n200\r\n100\r\n\r\n"


class FaultsTest(PageCase):
    @classmethod
    def site_folder(cls):
        return os.path.abspath(SITE)

    def open(self, query="?seed=7"):
        super().open(query)

    def element(self, id_):
        return self.driver.find_element(By.ID, id_)

    def is_open(self, id_):
        return self.js(f"return document.getElementById('{id_}').open")

    def start_held_game(self):
        ActionChains(self.driver).move_to_element(self.element("imgSpace")).perform()
        ActionChains(self.driver).send_keys(Keys.F2).perform()
        wait_for(lambda: self.js("return zumbra.core.gameRunning()"))
        wait_for(lambda: self.js(LOCKED))

    def paused(self):
        return "checked" in self.element("Pause").get_attribute("class")

    def test_after_exit_no_key_starts_the_game_again(self):
        self.open()
        self.start_held_game()
        self.js("zumbra.command('Exit1')")
        wait_for(lambda: self.element("ClosedScreen").is_displayed())
        ActionChains(self.driver).send_keys(Keys.ARROW_LEFT, Keys.SPACE, Keys.F3).perform()
        self.assertFalse(self.js("return zumbra.core.timerEnabled()"))
        self.assertFalse(self.js("return zumbra.clock.enabled"))

    def test_a_menu_opened_in_a_game_lets_go_and_its_exit_can_be_clicked(self):
        self.open()
        self.start_held_game()
        ActionChains(self.driver).key_down(Keys.ALT).send_keys("g").key_up(Keys.ALT).perform()
        wait_for(lambda: self.js("return document.pointerLockElement === null"))
        self.assertFalse(self.paused(), "letting go for a menu is no pause")
        self.element("Exit1").click()
        wait_for(lambda: self.element("ClosedScreen").is_displayed())

    def test_high_scores_from_the_keyboard_in_a_game_can_be_cancelled_by_a_click(self):
        self.open()
        self.start_held_game()
        ActionChains(self.driver).key_down(Keys.ALT).send_keys("g").key_up(Keys.ALT).send_keys("i").perform()
        wait_for(lambda: self.is_open("HighScores"))
        wait_for(lambda: self.js("return document.pointerLockElement === null"))
        self.element("btnCancel").click()
        wait_for(lambda: not self.is_open("HighScores"))
        self.assertTrue(self.js("return zumbra.core.gameRunning()"))
        # A click on the playfield takes the hold back.
        ActionChains(self.driver).move_to_element(self.element("imgSpace")).click().perform()
        wait_for(lambda: self.js(LOCKED))

    def test_a_click_beside_a_box_leaves_enter_on_its_button(self):
        self.open()
        for where in ("backdrop", "box text"):
            with self.subTest(where=where):
                self.js("zumbra.carryOut(12, 0, 'Game Over !')")
                wait_for(lambda: self.is_open("MessageBox"))
                if where == "backdrop":
                    ActionChains(self.driver).move_to_element_with_offset(
                        self.element("imgSpace"), -250, -150).click().perform()
                else:
                    ActionChains(self.driver).move_to_element(
                        self.driver.find_element(By.CSS_SELECTOR, "#MessageBox .boxtext")).click().perform()
                self.assertEqual(self.js("return document.activeElement.className"), "ok")
                ActionChains(self.driver).send_keys(Keys.ENTER).perform()
                wait_for(lambda: not self.is_open("MessageBox"))

    def test_a_name_from_an_old_8_bit_table_shows_a_replacement_for_its_byte(self):
        self.open()
        self.js("localStorage.setItem('zumbra/zuhigh.dat', arguments[0])", OLD_TABLE)
        self.js("zumbra.command('High')")
        wait_for(lambda: self.is_open("HighScores"))
        self.assertEqual(self.js("return Name1.textContent"), "caf\ufffd")
        self.element("btnCancel").click()

    def test_a_failed_replay_fetch_names_the_address_and_the_reason(self):
        with socket.socket() as s:  # a port nobody listens on
            s.bind(("127.0.0.1", 0))
            closed = s.getsockname()[1]
        for query, reason in (("?replay=no-such.zrp", "the server answered 404"),
                              (f"?replay=http://127.0.0.1:{closed}/x.zrp", "could not be fetched")):
            with self.subTest(query=query):
                self.open(query)
                wait_for(lambda: self.is_open("ErrorBox"))
                text = self.element("ErrorBox").text
                address = query.split("=", 1)[1]
                self.assertIn(address if address.startswith("http") else self.url + address, text)
                self.assertIn(reason, text)
                self.assertIn("Nothing was changed.", text)
                self.assertNotIn("ASSERTIONS", text)

    def test_a_hidden_page_is_silent_and_sounds_again_when_shown(self):
        self.open()
        ActionChains(self.driver).send_keys(Keys.F2).perform()  # the first gesture opens audio
        wait_for(lambda: self.js("return zumbra.sound.context?.state") == "running")
        for hidden, state in ((True, "suspended"), (False, "running")):
            self.js("Object.defineProperty(document, 'hidden', {value: arguments[0], configurable: true});"
                    "document.dispatchEvent(new Event('visibilitychange'))", hidden)
            wait_for(lambda: self.js("return zumbra.sound.context.state") == state)
        self.js("delete document.hidden")

    def test_every_id_names_one_element_and_the_ranks_stay_bold(self):
        self.open()
        self.js("zumbra.command('High')")
        wait_for(lambda: self.is_open("HighScores"))
        self.assertEqual(self.js("""
            const ids = [...document.querySelectorAll('[id]')].map((e) => e.id);
            return ids.filter((id, i) => ids.indexOf(id) !== i);"""), [])
        self.assertEqual(self.js("return getComputedStyle(Label2).fontWeight"),
                         self.js("return getComputedStyle(Label1).fontWeight"))
        self.element("btnCancel").click()

    def test_the_page_is_described_to_assistive_technology(self):
        self.open()
        canvas = self.element("imgSpace")
        self.assertEqual(canvas.get_attribute("role"), "img")
        self.assertTrue(canvas.get_attribute("aria-label"))
        for dialog in self.driver.find_elements(By.TAG_NAME, "dialog"):
            with self.subTest(dialog=dialog.get_attribute("id")):
                self.assertEqual(dialog.get_attribute("role"), "dialog")
                self.assertEqual(dialog.get_attribute("aria-modal"), "true")
                caption = self.js("return document.getElementById(arguments[0].getAttribute("
                                  "'aria-labelledby')).textContent", dialog)
                self.assertTrue(caption)
        for item in ("Sound", "Music"):
            self.assertEqual(self.element(item).get_attribute("role"), "menuitemcheckbox")
            self.assertEqual(self.element(item).get_attribute("aria-checked"), "true")
        self.js("zumbra.command('Sound')")
        self.assertEqual(self.element("Sound").get_attribute("aria-checked"), "false")
        self.assertEqual(self.element("Pause").get_attribute("aria-checked"), "false")
        self.js("zumbra.command('New'); zumbra.command('Pause')")
        wait_for(lambda: self.element("Pause").get_attribute("aria-checked") == "true")
        self.assertEqual(self.js("return CanCount.textContent"), "3 cans left")
        self.js("zumbra.carryOut(1, 5)")
        self.assertEqual(self.js("return CanCount.textContent"), "5 cans left")

    def test_arrows_move_within_an_open_menu_and_escape_closes_it(self):
        self.open()
        ActionChains(self.driver).key_down(Keys.ALT).send_keys("g").key_up(Keys.ALT).perform()
        focused = lambda: self.js("return document.activeElement.id")  # noqa: E731
        self.assertEqual(focused(), "New")
        ActionChains(self.driver).send_keys(Keys.ARROW_DOWN).perform()
        self.assertEqual(focused(), "High")
        ActionChains(self.driver).send_keys(Keys.ARROW_UP, Keys.ARROW_UP).perform()
        self.assertEqual(focused(), "Exit1")
        ActionChains(self.driver).send_keys(Keys.ARROW_RIGHT).perform()
        self.assertEqual(focused(), "Sound")
        ActionChains(self.driver).send_keys(Keys.ESCAPE).perform()
        self.assertIsNone(self.js("return zumbra.menu.openMenu()"))
        self.assertEqual(focused(), "btnNew")


if __name__ == "__main__":
    unittest.main()
