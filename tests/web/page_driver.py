"""The page served from the build and opened in Debian's headless Chromium, for the tests."""
import contextlib
import functools
import http.server
import os
import shutil
import tempfile
import threading
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".js": "text/javascript", ".wasm": "application/wasm",
                      ".mjs": "text/javascript", ".webmanifest": "application/manifest+json"}

    def log_message(self, *args):
        pass


@contextlib.contextmanager
def served(directory, port=0):
    """Serves `directory` on localhost, on a free port unless told one; yields the base URL."""
    handler = functools.partial(QuietHandler, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}/"
    finally:
        server.shutdown()
        server.server_close()


def chromium(width=1024, height=768, device_scale=None, flags=()):
    """A fresh headless Chromium with its own profile, at `device_scale` device pixels per CSS
    pixel when given, with further command-line `flags`; the caller quits it."""
    profile = tempfile.mkdtemp(prefix="zumbra-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", f"--user-data-dir={profile}",
                 f"--window-size={width},{height}", "--autoplay-policy=no-user-gesture-required"):
        options.add_argument(flag)
    if device_scale is not None:
        options.add_argument(f"--force-device-scale-factor={device_scale}")
    for flag in flags:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.zumbra_profile = profile
    return driver


def quit_chromium(driver):
    driver.quit()
    shutil.rmtree(driver.zumbra_profile, ignore_errors=True)


def wait_for(predicate, timeout=10.0, step=0.05):
    """Polls until predicate() is truthy; returns its value or raises AssertionError."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting")
        time.sleep(step)


def close_game_over(driver):
    """Closes the box a game's end shows, then the name entry when the score earned a place."""
    wait_for(lambda: driver.execute_script("return document.getElementById('MessageBox').open"))
    driver.find_element(By.CSS_SELECTOR, "#MessageBox .ok").click()
    # The page goes on through the game's end in turn: the name entry opens, or the score
    # earned no place and the turn ends. Either may come late on a busy machine.
    step = wait_for(lambda: driver.execute_script(
        "return document.getElementById('HighScores').open ? 'entry' : !zumbra.busy && 'done'"))
    if step == "entry":
        driver.find_element(By.ID, "btnCancel").click()


class PageCase(unittest.TestCase):
    """A suite of tests of the page served from site_folder(), with one Chromium for them all."""

    @classmethod
    def site_folder(cls):
        raise NotImplementedError

    @classmethod
    def setUpClass(cls):
        cls.server = served(cls.site_folder())
        cls.url = cls.server.__enter__()
        cls.driver = chromium()

    @classmethod
    def tearDownClass(cls):
        quit_chromium(cls.driver)
        cls.server.__exit__(None, None, None)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def open(self, query):
        self.driver.get(self.url + query)
        wait_for(lambda: self.js("return window.zumbraFirstFrame"))
        self.driver.get_log("browser")  # what an earlier page said is not this page's
