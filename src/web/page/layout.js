// The window at 1x, with the playfield grown by the largest whole factor that fits the
// browser's window (or the screen in full screen); the panel around it grows with it and the
// row of panels and buttons stays below it.
const $ = (id) => document.getElementById(id);
const FIELD_W = 569, FIELD_H = 385;
const CLIENT_W = 602, CLIENT_H = 434;
const CHROME_H = 44;   // caption and menu bar
const TOOLS_H = 40;    // the page's own buttons under the window

export function wholeFactor(availableWidth, availableHeight) {
  const byWidth = Math.floor((availableWidth - (CLIENT_W - FIELD_W)) / FIELD_W);
  const byHeight = Math.floor((availableHeight - (CLIENT_H - FIELD_H) - CHROME_H) / FIELD_H);
  return Math.max(1, Math.min(byWidth, byHeight));
}

export class Layout {
  constructor(canvas) {
    this.canvas = canvas;
    this.scale = 1;
    window.addEventListener("resize", () => this.fit());
    document.addEventListener("fullscreenchange", () => this.fit());
    this.fit();
  }

  fit() {
    const full = document.fullscreenElement !== null;
    document.body.classList.toggle("fullscreen", full);
    const k = wholeFactor(window.innerWidth, window.innerHeight - (full ? 0 : TOOLS_H));
    this.scale = k;
    const grow = (v, base) => `${v + (k - 1) * base}px`;
    this.canvas.style.width = `${FIELD_W * k}px`;
    this.canvas.style.height = `${FIELD_H * k}px`;
    $("Panel1").style.width = grow(585, FIELD_W);
    $("Panel1").style.height = grow(401, FIELD_H);
    const client = $("ClientArea");
    client.style.width = grow(CLIENT_W, FIELD_W);
    client.style.height = grow(CLIENT_H, FIELD_H);
    for (const id of ["pnlScore", "pnlLifeDisplay", "btnNew", "btnExit"]) {
      $(id).style.top = grow(408, FIELD_H);
    }
    for (const [id, left] of [["btnNew", 368], ["btnExit", 488]]) $(id).style.left = grow(left, FIELD_W);
  }
}
