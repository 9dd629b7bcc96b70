"""On every screen the page is sharp and whole: each game pixel covers the same whole number of
device pixels at fractional device scales, a narrow window loses nothing off its left edge,
and on a phone, upright or held to the side, a game is started, moved, fired and paused by
touch alone, without the page scrolling or zooming under the finger."""
import os
import sys
import unittest

from selenium.webdriver.common.action_chains import ActionChains

sys.path.insert(0, os.path.dirname(__file__))
from page_driver import PageCase, chromium, quit_chromium, wait_for  # noqa: E402

SITE = os.environ.get("ZUMBRA_SITE", os.path.join(os.path.dirname(__file__), "../../build/site"))
FIELD_W, FIELD_H = 569, 385

# A checkerboard of single game pixels, red and blue, on the playfield canvas.
DRAW_CHECKERBOARD = """
const c = document.getElementById('imgSpace').getContext('2d');
const image = c.createImageData(569, 385);
for (let i = 0; i < 569 * 385; ++i) {
  const x = i % 569, y = Math.floor(i / 569), red = (x + y) % 2 === 0;
  image.data.set([red ? 255 : 0, 0, red ? 0 : 255, 255], i * 4);
}
c.putImageData(image, 0, 0);
"""

# The runs of red and of blue through the middle row and column of the playfield in a
# screenshot, in device pixels; anything else (the frame, the page) ends a run.
CHECKER_RUNS = """
const [png, ratio, done] = arguments;
const image = new Image();
image.onload = () => {
  const shot = new OffscreenCanvas(image.width, image.height).getContext('2d');
  shot.drawImage(image, 0, 0);
  const r = document.getElementById('imgSpace').getBoundingClientRect();
  const runs = (d) => {
    const found = [];
    let last = null;
    for (let i = 0; i < d.length; i += 4) {
      const kind = d[i] > 200 && d[i + 1] < 50 && d[i + 2] < 50 ? 'r'
                 : d[i] < 50 && d[i + 1] < 50 && d[i + 2] > 200 ? 'b' : null;
      if (kind !== null && kind === last) ++found[found.length - 1];
      else if (kind !== null) found.push(1);
      last = kind;
    }
    return found;
  };
  const row = Math.floor((r.top + r.height / 2) * ratio);
  const column = Math.floor((r.left + r.width / 2) * ratio);
  done({size: [image.width, image.height],
        across: runs(shot.getImageData(0, row, image.width, 1).data),
        down: runs(shot.getImageData(column, 0, 1, image.height).data)});
};
image.src = 'data:image/png;base64,' + png;
"""

# Where an element is on the screen, in CSS pixels.
RECT = """
const r = document.getElementById(arguments[0]).getBoundingClientRect();
return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height};
"""


class DeviceCase(PageCase):
    @classmethod
    def site_folder(cls):
        return os.path.abspath(SITE)

    def cdp(self, command, **parameters):
        return self.driver.execute_cdp_cmd(command, parameters)

    def emulate(self, width, height, ratio, mobile=False):
        self.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height,
                 deviceScaleFactor=ratio, mobile=mobile)
        self.addCleanup(self.cdp, "Emulation.clearDeviceMetricsOverride")

    def rect(self, element_id):
        return self.js(RECT, element_id)

    def inside_viewport(self, element_id):
        r = self.rect(element_id)
        width, height = self.js("return [innerWidth, innerHeight]")
        return r["left"] >= 0 and r["top"] >= 0 and r["right"] <= width + 0.01 and r["bottom"] <= height + 0.01


class DeviceScaleTest(DeviceCase):
    def checker_runs(self, ratio):
        self.js(DRAW_CHECKERBOARD)
        png = self.cdp("Page.captureScreenshot", format="png")["data"]
        return self.driver.execute_async_script(CHECKER_RUNS, png, ratio)

    def test_every_game_pixel_covers_the_same_whole_number_of_device_pixels(self):
        # Chromium at each device scale for real, as a screen of that density runs it; the
        # window's outer size, and the device pixels per game pixel that fit it best.
        cases = ((1.25, [(1024, 768, 1), (1024, 1100, 2)]), (1.5, [(1024, 768, 1), (1900, 1500, 4)]),
                 (2, [(1024, 768, 2), (1300, 1100, 4)]))
        shared = self.driver
        self.addCleanup(setattr, self, "driver", shared)
        for ratio, windows in cases:
            self.driver = chromium(device_scale=ratio)
            try:
                for width, height, pixels in windows:
                    with self.subTest(ratio=ratio, width=width, height=height):
                        self.driver.set_window_size(width, height)
                        self.open("?seed=7")
                        runs = self.checker_runs(ratio)
                        self.assertEqual(self.js("return zumbra.layout.fitted.devicePixels"), pixels)
                        self.assertEqual((len(runs["across"]), set(runs["across"])), (FIELD_W, {pixels}))
                        self.assertEqual((len(runs["down"]), set(runs["down"])), (FIELD_H, {pixels}))
            finally:
                quit_chromium(self.driver)


class NarrowWindowTest(DeviceCase):
    def test_a_narrow_window_is_zoomed_down_and_loses_no_edge(self):
        for width, height in ((500, 700), (390, 844), (300, 500)):
            with self.subTest(width=width, height=height):
                self.emulate(width, height, 1)
                self.open("?seed=7")
                self.assertEqual(self.js("return [scrollX, document.documentElement.scrollWidth]"), [0, width])
                for element_id in ("SpaceFrm", "MainMenu1", "pnlScore", "btnNew", "btnExit", "PageTools"):
                    self.assertTrue(self.inside_viewport(element_id), element_id)
                # The window fills the width it was given.
                self.assertGreater(self.rect("SpaceFrm")["width"], width - 4)

    def test_the_mouse_places_the_can_where_it_points_on_a_zoomed_window(self):
        self.emulate(500, 700, 1)
        self.open("?seed=7")
        scale = self.js("return zumbra.layout.scale")
        self.assertLess(scale, 1)
        canvas = self.driver.find_element("id", "imgSpace")
        for x in (100, 450):
            ActionChains(self.driver).move_to_element_with_offset(canvas, round((x - FIELD_W / 2) * scale), 0).perform()
            wait_for(lambda: abs(self.js("return zumbra.core.canX()") - x) <= 2)


class PhoneTest(DeviceCase):
    """A phone of 390 x 844 CSS pixels at three device pixels each, upright and on its side."""

    def touch(self, kind, *points):
        self.cdp("Input.dispatchTouchEvent", type=kind,
                 touchPoints=[{"x": x, "y": y, "id": i} for i, (x, y) in enumerate(points)])

    def centre(self, element_id):
        r = self.rect(element_id)
        return r["left"] + r["width"] / 2, r["top"] + r["height"] / 2

    def tap(self, element_id):
        point = self.centre(element_id)
        self.touch("touchStart", point)
        self.touch("touchEnd")

    def drag(self, start, dx, dy=0, steps=8):
        x, y = start
        self.touch("touchStart", (x, y))
        for i in range(1, steps + 1):
            self.touch("touchMove", (x + dx * i / steps, y + dy * i / steps))
        self.touch("touchEnd")

    def pinch(self, centre, spread):
        x, y = centre
        for i in range(6):
            step = spread * i / 5
            self.touch("touchStart" if i == 0 else "touchMove", (x - 10 - step, y), (x + 10 + step, y))
        self.touch("touchEnd")

    def paused(self):
        return "checked" in self.driver.find_element("id", "Pause").get_attribute("class")

    def test_a_game_is_started_moved_fired_and_paused_by_touch_alone(self):
        for width, height in ((390, 844), (844, 390)):
            with self.subTest(width=width, height=height):
                self.emulate(width, height, 3, mobile=True)
                self.cdp("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
                self.addCleanup(self.cdp, "Emulation.setTouchEmulationEnabled", enabled=False)
                self.open("?seed=7")
                self.play_by_touch(width, height)

    def play_by_touch(self, width, height):
        # Unzoomed: a phone shows a page wider than itself zoomed out.
        self.assertEqual(self.js("return [innerWidth, innerHeight, visualViewport.scale]"), [width, height, 1])
        for element_id in ("MainMenu1", "pnlScore", "pnlLifeDisplay", "btnNew", "btnExit", "TouchPause"):
            self.assertTrue(self.inside_viewport(element_id), element_id)
        # Upright the window takes the width, held to the side the height.
        frame = self.rect("SpaceFrm")
        used = frame["width"] / width if width < height else frame["height"] / height
        self.assertGreater(used, 0.75)
        self.tap("btnNew")
        wait_for(lambda: self.js("return zumbra.core.gameRunning()"))
        # A finger takes no cursor hold, whose loss would pause the game.
        self.assertIsNone(self.js("return document.pointerLockElement"))
        self.assertTrue(self.js("return zumbra.core.timerEnabled()"))
        start = self.js("return zumbra.core.canX()")
        scale = self.js("return zumbra.layout.scale")
        self.drag(self.centre("imgSpace"), -60)
        moved = self.js("return zumbra.core.canX()") - start
        self.assertAlmostEqual(moved, -60 / scale, delta=2)
        self.assertEqual(self.js("return zumbra.core.shotsInFlight()"), 0)  # a drag never sprays
        self.tap("imgSpace")
        wait_for(lambda: self.js("return zumbra.core.shotsInFlight()") > 0)
        # The page neither scrolls nor zooms under a finger on the playfield.
        self.drag(self.centre("imgSpace"), 0, -150)
        self.pinch(self.centre("imgSpace"), 100)
        self.assertEqual(self.js("return [scrollX, scrollY, visualViewport.scale]"), [0, 0, 1])
        self.tap("TouchPause")
        wait_for(self.paused)
        self.assertFalse(self.js("return zumbra.core.timerEnabled()"))
        self.tap("TouchPause")
        wait_for(lambda: not self.paused())
        self.assertTrue(self.js("return zumbra.core.timerEnabled()"))


if __name__ == "__main__":
    unittest.main()
