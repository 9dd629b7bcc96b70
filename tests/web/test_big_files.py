"""The page never runs out of memory on a file it is handed: a replay or table over its limit
never reaches the core, a big one the core reads is refused or played without an abort, each
refusal names the file and says nothing changed, the stored table is kept, and no box ever
shows the toolchain's build hints, a fault of the core included."""
import os
import shutil
import sys
import tempfile
import unittest

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(__file__))
from page_driver import PageCase, wait_for  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SITE = os.environ.get("ZUMBRA_SITE", os.path.join(HERE, "../../build/site"))
WINDOW_REPLAY = os.path.join(HERE, "../sim/replays/window_game.zrp")
KEY = "zumbra/zuhigh.dat"
TABLE = "Ann\r\nBob\r\nC\r\nD\r\nE\r\nF\r\n900\r\n800\r\n700\r\n600\r\n500\r\n400\r\n\r\n"
MAX_REPLAY = 64 << 20
MAX_TABLE = 32758
DIVERGED = 3

# Runs the page's timer as fast as it can until the replay being watched has ended.
WATCH_TO_END = """
const page = window.zumbra;
for (let t = 0; t < 100000 && page.core.watching(); ++t) page.tick();
return page.core.watching();
"""

# What emscripten's abort does when the core's memory cannot grow: it tells the module's
# onAbort, then throws a runtime error carrying its build hint.
ABORT_IN_A_TICK = """
const m = zumbra.core.m;
m._zb_tick = () => {
  m.onAbort("OOM");
  throw new WebAssembly.RuntimeError("Aborted(OOM). Build with -s ASSERTIONS=1 for more info.");
};
setTimeout(() => zumbra.tick());
"""

# A C++ exception nothing in the core catches: the label index is past the table.
ESCAPE_FROM_THE_CORE = "setTimeout(() => zumbra.core.scoresLabel(99));"


def write_many_inputs(path, lines):
    """The window's replay with `lines` move inputs, a thousand to a tick, before its end."""
    with open(WINDOW_REPLAY) as f:
        head = [line for line in f if not line[0].isdigit() and not line.startswith("end ")]
    ticks = lines // 1000
    with open(path, "w") as f:
        f.writelines(head)
        for i in range(lines):
            f.write(f"{1 + i // 1000} move {40 + i % 480}\n")
        f.write(f"end {ticks + 1} 0 0000000000000000\n")


class BigFileTest(PageCase):
    @classmethod
    def site_folder(cls):
        return cls.root

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="zumbra-big-")
        shutil.copytree(SITE, cls.root, dirs_exist_ok=True)
        cls.files = {}
        for name, size in (("huge.zrp", MAX_REPLAY + 1), ("big.zrp", 50_000_000),
                           ("big.dat", 30_000_000), ("over.dat", MAX_TABLE + 1)):
            cls.files[name] = os.path.join(cls.root, name)
            with open(cls.files[name], "wb") as f:
                f.write(b"x" * size)
        cls.files["many.zrp"] = os.path.join(cls.root, "many.zrp")
        write_many_inputs(cls.files["many.zrp"], 500_000)
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.root, ignore_errors=True)

    def open_with_table(self, query="?seed=5"):
        self.open(query)
        self.js(f"localStorage.setItem('{KEY}', arguments[0])", TABLE)

    def hand_in(self, input_id, name):
        self.driver.find_element(By.ID, input_id).send_keys(self.files[name])

    def error_text(self):
        box = wait_for(lambda: self.js("return document.getElementById('ErrorBox').open")
                       and self.driver.find_element(By.ID, "ErrorBox"), timeout=60)
        text = box.text
        for hint in ("Build with", "ASSERTIONS"):
            self.assertNotIn(hint, text)
        box.find_element(By.CLASS_NAME, "ok").click()
        return text

    def memory_bytes(self):
        return self.js("return zumbra.core.m.HEAP8.buffer.byteLength")

    def assert_nothing_changed(self):
        self.assertEqual(self.js(f"return localStorage.getItem('{KEY}')"), TABLE)
        self.assertIsNone(self.js("return zumbra.core.fault"))
        self.assertFalse(self.js("return zumbra.core.watching()"))
        self.js("zumbra.command('New')")
        self.assertTrue(self.js("return zumbra.core.gameRunning()"))

    def test_a_file_over_its_limit_is_refused_before_the_core_sees_it(self):
        for how, name, refused, kept in (
                ("ReplayFile", "huge.zrp", "huge.zrp was not watched: ", "Nothing was changed."),
                ("?replay=", "huge.zrp", "huge.zrp was not watched: ", "Nothing was changed."),
                ("ImportFile", "big.dat", "big.dat was not imported: ", "The table is kept."),
                ("ImportFile", "over.dat", "over.dat was not imported: ", "The table is kept.")):
            with self.subTest(how=how, name=name):
                self.open_with_table(how + name if how.startswith("?") else "?seed=5")
                memory = self.memory_bytes()
                if not how.startswith("?"):
                    self.hand_in(how, name)
                text = self.error_text()
                self.assertIn(refused, text)
                self.assertIn(kept, text)
                self.assertEqual(self.memory_bytes(), memory)
                self.assert_nothing_changed()

    def test_a_50_mb_replay_is_refused_and_the_table_kept(self):
        self.open_with_table()
        self.hand_in("ReplayFile", "big.zrp")
        text = self.error_text()
        self.assertIn("big.zrp was not watched: ", text)
        self.assertIn("Nothing was changed.", text)
        self.assert_nothing_changed()
        self.js("zumbra.command('High')")
        self.assertEqual(self.driver.find_element(By.ID, "Name2").text, "Bob")
        self.driver.find_element(By.ID, "btnCancel").click()

    def test_a_replay_of_500000_inputs_plays_or_is_refused_plainly(self):
        self.open("?replay=many.zrp")
        wait_for(lambda: self.js("return zumbra.core.watching()")
                 or self.js("return document.getElementById('ErrorBox').open"), timeout=60)
        if self.js("return zumbra.core.watching()"):
            self.assertFalse(self.js(WATCH_TO_END))
            # The forged end never matches: the divergence is reported like any other.
            self.assertEqual(self.js("return zumbra.core.verdict().outcome"), DIVERGED)
            self.error_text()
        else:
            self.assertIn("many.zrp was not watched: ", self.error_text())
        self.assertIsNone(self.js("return zumbra.core.fault"))

    def test_a_fault_in_the_core_is_told_once_in_plain_words(self):
        for script, words in ((ABORT_IN_A_TICK, "The game ran out of memory and has stopped."),
                              (ESCAPE_FROM_THE_CORE, "The game hit an internal fault and has stopped.")):
            with self.subTest(words=words):
                self.open("?seed=5")
                self.js("zumbra.command('New')")
                self.js(script)
                self.assertIn(words, self.error_text())
                self.assertFalse(self.js("return zumbra.clock.enabled"))
                # Every later call meets the same fault, and it is not told again.
                self.js("setTimeout(() => zumbra.tick()); setTimeout(() => zumbra.command('New'))")
                self.js("return new Promise((done) => setTimeout(done, 300))")
                self.assertFalse(self.js("return document.getElementById('ErrorBox').open"))


if __name__ == "__main__":
    unittest.main()
