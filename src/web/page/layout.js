// The window sized to the browser's window (or the screen in full screen). Game pixels are
// counted in device pixels, so each covers the same whole number of them: the playfield, with
// the panel around it, grows to the largest whole factor of device pixels that fits, and
// where that is less than one CSS pixel per game pixel the whole window is zoomed down with
// it. A window narrower or lower than the 1x window (a phone) is zoomed down to fit; there a
// whole factor is kept only while it loses at most a quarter of the size that fits, else the
// factor is the fitting one, still drawn nearest-neighbour.
const $ = (id) => document.getElementById(id);
const FIELD_W = 569, FIELD_H = 385;
const WINDOW_W = 606, WINDOW_H = 478;   // the window at 1x, its frame, caption and menu bar included
const TOOLS_GAP = 8;                     // between the window and the page's own buttons

// The largest CSS pixels per game pixel at which the window fits `width` x `height`: above 1
// only the playfield grows, below 1 the whole window shrinks.
function largestFit(width, height) {
  if (width >= WINDOW_W && height >= WINDOW_H) {
    return Math.min((width - (WINDOW_W - FIELD_W)) / FIELD_W, (height - (WINDOW_H - FIELD_H)) / FIELD_H);
  }
  return Math.min(width / WINDOW_W, height / WINDOW_H);
}

// How the window is drawn in a `width` x `height` CSS pixel area at `ratio` device pixels per
// CSS pixel: `zoom` for the whole window and `factor` for the playfield inside it, and
// `devicePixels`, the device pixels per game pixel (whole, but on a small screen where a
// whole one would lose too much).
export function fitWindow(width, height, ratio) {
  const fit = largestFit(width, height);
  const whole = Math.floor(fit * ratio + 1e-9);
  const keepWhole = whole >= 1 && (fit >= 1 || whole >= 0.75 * fit * ratio);
  const devicePixels = keepWhole ? whole : fit * ratio;
  const scale = devicePixels / ratio;
  return scale >= 1 ? { zoom: 1, factor: scale, devicePixels } : { zoom: scale, factor: 1, devicePixels };
}

export class Layout {
  constructor(canvas) {
    this.canvas = canvas;
    this.scale = 1;      // CSS pixels per game pixel, zoom included
    this.fitted = null;  // what fitWindow chose, for the tests and the curious
    window.addEventListener("resize", () => this.fit());
    document.addEventListener("fullscreenchange", () => this.fit());
    this.watchRatio();
    this.fit();
  }

  // Browser zoom and a move to a screen of another density change the device pixel ratio.
  watchRatio() {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
    query.addEventListener("change", () => {
      this.watchRatio();
      this.fit();
    }, { once: true });
  }

  // The area left for the window once the page's buttons have their place, below it or,
  // on a short landscape screen, beside it; a pixel is kept back for the nudge below. The
  // page's own width, not the visible part of it, which a phone's zoom makes wider, and
  // without the scroll bars a window too big for the page has brought, which the fit removes.
  available() {
    const tools = $("PageTools");
    const page = document.documentElement;
    page.style.overflow = "hidden";
    let width = page.clientWidth - 1, height = page.clientHeight - 1;
    page.style.overflow = "";
    if (tools.hidden || getComputedStyle(tools).display === "none") return [width, height];
    if (getComputedStyle(document.body).flexDirection === "row") width -= tools.offsetWidth + TOOLS_GAP;
    else height -= tools.offsetHeight + TOOLS_GAP;
    return [width, height];
  }

  fit() {
    document.body.classList.toggle("fullscreen", document.fullscreenElement !== null);
    const [width, height] = this.available();
    this.fitted = fitWindow(width, height, window.devicePixelRatio || 1);
    const { zoom, factor } = this.fitted;
    this.scale = zoom * factor;
    $("SpaceFrm").style.zoom = String(zoom);
    const grow = (v, base) => `${v + (factor - 1) * base}px`;
    this.canvas.style.width = `${FIELD_W * factor}px`;
    this.canvas.style.height = `${FIELD_H * factor}px`;
    $("Panel1").style.width = grow(585, FIELD_W);
    $("Panel1").style.height = grow(401, FIELD_H);
    const client = $("ClientArea");
    client.style.width = grow(602, FIELD_W);
    client.style.height = grow(434, FIELD_H);
    for (const id of ["pnlScore", "pnlLifeDisplay", "btnNew", "btnExit"]) {
      $(id).style.top = grow(408, FIELD_H);
    }
    for (const [id, left] of [["btnNew", 368], ["btnExit", 488]]) $(id).style.left = grow(left, FIELD_W);
    this.alignToDevicePixels(zoom);
  }

  // A playfield starting between two device pixels would draw its first and last game
  // pixels one device pixel narrower or wider than the rest: the window is nudged by less
  // than a device pixel so the playfield starts on one.
  alignToDevicePixels(zoom) {
    const ratio = window.devicePixelRatio || 1;
    const frame = $("SpaceFrm").style;
    frame.left = frame.top = "0px";
    const r = this.canvas.getBoundingClientRect();
    const nudge = (at) => (Math.round(at * ratio) - at * ratio) / ratio / zoom;
    frame.left = `${nudge(r.left + window.scrollX)}px`;
    frame.top = `${nudge(r.top + window.scrollY)}px`;
  }
}
