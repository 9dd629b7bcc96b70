"""The page installs cleanly and, once visited, plays with the network gone; a new build's
worker replaces the old cache with its own, so no visit mixes two builds."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(__file__))
from page_driver import chromium, quit_chromium, served, wait_for  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SITE = os.environ.get("ZUMBRA_SITE", os.path.join(HERE, "../../build/site"))
PAGE_SRC = os.path.join(HERE, "../../src/web/page")

# The names of the page's caches, once its service worker is active.
CACHE_NAMES = """
const done = arguments[0];
navigator.serviceWorker.ready.then(() => caches.keys()).then(done, (e) => done(String(e)));
"""

# Whether a newer worker is installed and waits for the old one's pages to close.
NEW_WORKER_WAITING = """
const done = arguments[0];
navigator.serviceWorker.getRegistration().then((r) => done(r !== undefined && r.waiting !== null));
"""

# How many of the page's sounds were fetched and decoded, or why they were not.
SOUNDS_DECODED = """
const done = arguments[0];
zumbra.sound.files.then((decoded) => done(decoded.length), (e) => done(String(e)));
"""

# What a fetch of the given address answers, or why it failed.
FETCH_TEXT = """
const [address, done] = arguments;
fetch(address).then((r) => r.text()).then(done, (e) => done("failed: " + e));
"""


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


class OfflineTest(unittest.TestCase):
    """Each case has its own copy of the site, its own server and a fresh Chromium."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="zumbra-offline-")
        shutil.copytree(SITE, self.root, dirs_exist_ok=True)
        self.port = 0
        self.serve()
        self.driver = chromium()

    def tearDown(self):
        quit_chromium(self.driver)
        self.stop_serving()
        shutil.rmtree(self.root, ignore_errors=True)

    def serve(self):
        """Serves the copy, on the same port as before once it has one: the same origin."""
        self.server = served(self.root, self.port)
        self.url = self.server.__enter__()
        self.port = int(self.url.rstrip("/").rsplit(":", 1)[1])

    def stop_serving(self):
        if self.server:
            self.server.__exit__(None, None, None)
            self.server = None

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def visit(self):
        self.driver.get(self.url + "?seed=7")
        wait_for(lambda: self.js("return window.zumbraFirstFrame"), timeout=20)

    def caches(self):
        return self.driver.execute_async_script(CACHE_NAMES)

    def fetch_text(self, address):
        return self.driver.execute_async_script(FETCH_TEXT, address)

    def come_back_to_one_cache_other_than(self, old):
        """Closes the page and opens it again: the waiting worker takes over in the moment
        after the old one's last page has gone, and a page opened before that is the old
        worker's again. The cache names once only a new one is left, else None."""
        page = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        again = self.driver.current_window_handle
        self.driver.switch_to.window(page)
        self.driver.close()
        self.driver.switch_to.window(again)
        self.visit()
        names = self.caches()
        return names if len(names) == 1 and names != [old] else None

    def rebuild_with_new_help(self):
        """What a new build does to the site: a file changes and the worker is stamped anew."""
        with open(os.path.join(self.root, "zumbra-help.txt"), "a", encoding="utf-8") as f:
            f.write("\nA line only the new build has.\n")
        subprocess.run([os.path.join(PAGE_SRC, "stamp-worker"), self.root,
                        os.path.join(PAGE_SRC, "service_worker.js")], check=True)

    def test_a_second_visit_plays_with_the_server_gone(self):
        self.visit()
        wait_for(lambda: self.caches())
        self.stop_serving()
        self.visit()
        self.assertTrue(self.js("return navigator.serviceWorker.controller !== null"))
        ActionChains(self.driver).send_keys(Keys.F2).perform()
        wait_for(lambda: self.js("return zumbra.core.gameRunning() && zumbra.core.activeBees() > 0"))
        # The sounds, the music and the help come from the cache as well.
        self.assertEqual(self.driver.execute_async_script(SOUNDS_DECODED), 3)
        self.assertIn("Zumbra", self.fetch_text("zumbra-help.txt"))

    def test_a_new_build_replaces_the_old_cache(self):
        self.visit()
        [old] = wait_for(lambda: self.caches())
        self.rebuild_with_new_help()
        # The new worker is found on the next visit and waits while a page of the old is open.
        self.visit()
        wait_for(lambda: self.driver.execute_async_script(NEW_WORKER_WAITING), timeout=20)
        self.assertNotIn("A line only the new build has.", self.fetch_text("zumbra-help.txt"))
        [new] = wait_for(lambda: self.come_back_to_one_cache_other_than(old), timeout=30)
        self.assertNotEqual(new, old)
        self.stop_serving()
        self.visit()
        self.assertIn("A line only the new build has.", self.fetch_text("zumbra-help.txt"))

    def test_chromium_finds_the_page_installable(self):
        self.visit()
        wait_for(lambda: self.caches())
        errors = self.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
        self.assertEqual(errors["installabilityErrors"], [])
        manifest = self.driver.execute_cdp_cmd("Page.getAppManifest", {})
        self.assertEqual(manifest["errors"], [])
        # The icons are the program icon's map at whole factors, at the sizes they claim.
        icons = {i["sizes"]: i["url"] for i in manifest["manifest"]["icons"]}
        self.assertEqual(sorted(icons), ["192x192", "512x512"])
        for sizes, address in icons.items():
            path = os.path.join(self.root, address.removeprefix(self.url))
            self.assertEqual("%dx%d" % png_size(path), sizes)


if __name__ == "__main__":
    unittest.main()
