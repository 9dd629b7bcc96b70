// The window's size rule: where the 1x window fits, each game pixel covers a whole number of
// device pixels, the largest that fits; narrower, the window is zoomed down, keeping a whole
// number where that loses at most a quarter of the size, else taking the size that fits.
import assert from "node:assert/strict";
import { test } from "node:test";
import path from "node:path";
import { pathToFileURL } from "node:url";

const web = process.env.ZUMBRA_WEB_SRC;
const { fitWindow } = await import(pathToFileURL(path.join(web, "layout.js")).href);

// CSS width and height, device pixels per CSS pixel, then zoom, playfield factor and device
// pixels per game pixel.
const cases = [
  ["a plain screen grows the playfield by whole factors", 1300, 1100, 1, 1, 2, 2],
  ["at 1.5 the factor is two device pixels, 4/3 of a CSS pixel", 1024, 760, 1.5, 1, 4 / 3, 2],
  ["at 1.25 likewise", 1024, 760, 1.25, 1, 1.6, 2],
  ["at 1.5 on a big screen: four, never three and five in turn", 1900, 1360, 1.5, 1, 8 / 3, 4],
  ["a whole factor below one CSS pixel zooms the window down", 1024, 560, 1.5, 2 / 3, 1, 1],
  ["a narrow window at 2 keeps one device pixel", 390, 800, 2, 0.5, 1, 1],
  ["a narrow window at 1 has no whole factor: it fits the width", 500, 660, 1, 500 / 606, 1, 500 / 606],
  ["a phone at 3 would lose half its size: it fits the width", 390, 800, 3, 390 / 606, 1, 3 * 390 / 606],
  ["a phone on its side at 3 keeps two device pixels", 730, 389, 3, 2 / 3, 1, 2],
];

for (const [name, width, height, ratio, zoom, factor, devicePixels] of cases) {
  test(name, () => {
    const fitted = fitWindow(width, height, ratio);
    assert.ok(Math.abs(fitted.zoom - zoom) < 1e-9, `zoom ${fitted.zoom}`);
    assert.ok(Math.abs(fitted.factor - factor) < 1e-9, `factor ${fitted.factor}`);
    assert.ok(Math.abs(fitted.devicePixels - devicePixels) < 1e-9, `device pixels ${fitted.devicePixels}`);
  });
}
