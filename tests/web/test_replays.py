"""Replays cross between the shells: a replay recorded in the window plays in the page to the
same final score with every check value matching, a game played in the page passes
zumbra-sim --replay, and a damaged file is refused with its line. The site served here has
lost its music, which must leave the game playable and silent."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(__file__))
from page_driver import PageCase, wait_for  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SITE = os.environ.get("ZUMBRA_SITE", os.path.join(HERE, "../../build/site"))
SIM = os.environ.get("ZUMBRA_SIM", os.path.join(HERE, "../../build/bin/zumbra-sim"))
WINDOW_REPLAY = os.path.join(HERE, "../sim/replays/window_game.zrp")

# Runs the page's timer as fast as it can until the replay being watched has ended.
WATCH_TO_END = """
const page = window.zumbra;
for (let t = 0; t < 100000 && page.core.watching(); ++t) page.tick();
return [page.core.verdict().outcome, page.core.score()];
"""

# Plays a game of the page's own: the can sweeps and sprays, Left and Right now and then.
PLAY_TO_END = """
const page = window.zumbra;
for (let t = 0; t < 20000 && page.core.gameRunning(); ++t) {
  page.core.mouseMove(30 + (t * 53) % 510);
  if (t % 3 === 0) page.core.mouseDown();
  if (t % 7 === 0) page.core.appMessage(256, t % 14 === 0 ? 37 : 39);
  page.afterCall();
  page.tick();
}
return page.core.score();
"""

MATCHED = 2


def final_line(text):
    end = [line for line in text.splitlines() if line.startswith("end ")]
    return end[-1].split()


class ReplayTest(PageCase):
    @classmethod
    def site_folder(cls):
        return cls.root

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="zumbra-site-")
        shutil.copytree(SITE, cls.root, dirs_exist_ok=True)
        shutil.copy(WINDOW_REPLAY, os.path.join(cls.root, "window_game.zrp"))
        os.unlink(os.path.join(cls.root, "flight.ogg"))
        with open(os.path.join(cls.root, "damaged.zrp"), "w") as f:
            f.write("zumbra-replay 1\nplayfield 569 385\nnonsense here\n")
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.root, ignore_errors=True)

    def test_a_window_replay_plays_in_the_page_to_its_recorded_end(self):
        with open(WINDOW_REPLAY) as f:
            _, final_tick, final_score, _ = final_line(f.read())
        self.open("?replay=window_game.zrp")
        wait_for(lambda: self.js("return zumbra.core.watching()"))
        self.assertTrue(self.driver.find_element(By.ID, "ReplayOverlay").is_displayed())
        outcome, score = self.js(WATCH_TO_END)
        self.assertEqual(outcome, MATCHED)
        self.assertEqual(score, int(final_score))
        self.assertGreater(int(final_tick), 0)
        # A watched game never asks for a name.
        wait_for(lambda: self.js("return document.getElementById('MessageBox').open"))
        self.driver.find_element(By.CSS_SELECTOR, "#MessageBox .ok").click()
        self.assertFalse(self.js("return document.getElementById('HighScores').open"))

    def test_a_page_game_passes_zumbra_sim(self):
        self.open("?seed=11")
        self.js("zumbra.command('New')")
        score = self.js(PLAY_TO_END)
        text = wait_for(lambda: self.js("return zumbra.core.lastReplay()"))
        _, _, recorded_score, _ = final_line(text)
        self.assertEqual(int(recorded_score), score)
        with tempfile.NamedTemporaryFile("w", suffix=".zrp", delete=False) as f:
            f.write(text)
        try:
            run = subprocess.run([SIM, "--replay", f.name], capture_output=True, text=True)
        finally:
            os.unlink(f.name)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn(f'"Score": {score},', run.stdout)

    def test_a_damaged_replay_is_refused_with_its_line(self):
        self.open("?replay=damaged.zrp")
        box = wait_for(lambda: self.js("return document.getElementById('ErrorBox').open")
                       and self.driver.find_element(By.ID, "ErrorBox"))
        self.assertIn("damaged.zrp was not watched: line 3: ", box.text)
        self.assertIn("Nothing was changed.", box.text)
        self.assertFalse(self.js("return zumbra.core.watching()"))

    def test_a_missing_music_file_unchecks_sound_and_music(self):
        self.open("?seed=2")
        for item in ("Sound", "Music"):
            wait_for(lambda: "checked" not in self.driver.find_element(By.ID, item).get_attribute("class"))
        self.js("zumbra.command('Sound')")
        self.assertNotIn("checked", self.driver.find_element(By.ID, "Sound").get_attribute("class"))
        self.js("zumbra.command('New')")
        self.assertTrue(self.js("return zumbra.core.gameRunning()"))


if __name__ == "__main__":
    unittest.main()
