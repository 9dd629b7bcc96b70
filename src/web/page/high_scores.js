// The high-score dialog over the core's table: the preparation when it opens, Clear on the
// labels, OK saving them (and the typed name in a new row) to the stored file, Cancel and
// Escape changing nothing.
import { openModal } from "./dialogs.js";

const $ = (id) => document.getElementById(id);
const EDIT_START_TOP = 16;
const ROW_STEP = 24;
const FIRST_SCORE_LINE = 6;

export class HighScoresDialog {
  // drain carries out the host calls (an error report, say) that a core call queued.
  constructor(core, storage, drain) {
    this.core = core;
    this.storage = storage;
    this.drain = drain;
    this.dialog = $("HighScores");
    this.edit = $("Edit1");
    this.entering = false;
    this.onNameEntered = () => {};
    this.labels = this.buildLabels();
    $("btnOK").addEventListener("click", () => this.okClick());
    $("btnCancel").addEventListener("click", () => this.dialog.close());
    $("btnClear").addEventListener("click", () => {
      this.core.scoresClear();
      this.showLabels();
    });
    // Enter and Escape press nothing here.
    this.dialog.addEventListener("cancel", (event) => event.preventDefault());
    this.dialog.addEventListener("keydown", (event) => {
      if (event.key === "Enter") event.preventDefault();
    });
  }

  buildLabels() {
    const panel = $("hsPanel1");
    const labels = [];
    for (let r = 1; r <= 6; ++r) {
      const rank = document.createElement("span");
      rank.className = "hslabel";
      rank.id = `Label${r}`;
      rank.textContent = `${r}.`;
      rank.style.cssText = `left:16px;top:${40 + 24 * (r - 1)}px`;
      panel.appendChild(rank);
    }
    for (const [prefix, left, width] of [["Name", 40, 209], ["Score", 264, 89]]) {
      for (let r = 1; r <= 6; ++r) {
        const label = document.createElement("span");
        label.className = "hslabel";
        label.id = `${prefix}${r}`;
        label.style.cssText = `left:${left}px;top:${40 + 24 * (r - 1)}px;width:${width}px`;
        panel.insertBefore(label, this.edit);
        labels.push(label);
      }
    }
    return labels;
  }

  showLabels() {
    this.labels.forEach((label, i) => { label.textContent = this.core.scoresLabel(i); });
  }

  // The Game menu's view (entering false) or the game-over entry (entering true).
  show(entering) {
    this.entering = entering;
    this.storage.restore();
    this.edit.hidden = true;
    this.edit.value = "";
    const closed = new Promise((resolve) => this.dialog.addEventListener("close", resolve, { once: true }));
    openModal(this.dialog);
    const line = this.core.scoresPrepare(entering);
    this.showLabels();
    this.drain();
    if (entering) {
      const rowsTested = (line >= 0 ? line : 11) - FIRST_SCORE_LINE + 1;
      this.edit.style.top = `${EDIT_START_TOP + ROW_STEP * rowsTested}px`;
      if (line >= 0) {
        this.edit.hidden = false;
        this.edit.focus();
      }
    }
    if (this.edit.hidden) $("btnOK").focus();
    return closed;
  }

  okClick() {
    const saved = this.core.scoresOk(this.entering, this.edit.value);
    this.drain();
    if (!saved) return;
    this.storage.persist();
    if (this.entering && !this.edit.hidden) this.onNameEntered(this.edit.value);
    this.dialog.close();
  }
}
