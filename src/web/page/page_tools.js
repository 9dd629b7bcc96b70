// The page's own buttons under the window: full screen, the high-score table exported to a
// file or imported from one, the last game's replay downloaded, and a replay opened, dropped
// on the page or named by ?replay=URL watched.
import { showError, showMessage } from "./dialogs.js";

const $ = (id) => document.getElementById(id);

export function download(name, bytes, type = "application/octet-stream") {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

export class PageTools {
  constructor(page) {
    this.page = page;
    $("FullScreen").addEventListener("click", () => this.fullScreen());
    $("ExportTable").addEventListener("click", () => this.exportTable());
    $("ImportTable").addEventListener("click", () => $("ImportFile").click());
    $("ImportFile").addEventListener("change", (e) => this.importTable(e.target));
    $("SaveReplay").addEventListener("click", () => this.saveReplay());
    $("OpenReplay").addEventListener("click", () => $("ReplayFile").click());
    $("ReplayFile").addEventListener("change", (e) => this.openReplay(e.target));
    document.addEventListener("dragover", (e) => e.preventDefault());
    document.addEventListener("drop", (e) => this.dropped(e));
  }

  saveReplay() {
    const text = this.page.core.lastReplay();
    if (text === "") {
      showMessage("No game has been recorded yet.");
      return;
    }
    download("last.zrp", new TextEncoder().encode(text), "text/plain");
  }

  async openReplay(input) {
    const file = input.files[0];
    input.value = "";
    if (file) this.watch(await file.text(), file.name);
  }

  async dropped(event) {
    event.preventDefault();
    const file = event.dataTransfer.files[0];
    if (file) this.watch(await file.text(), file.name);
  }

  // ?replay=URL: fetched relative to the page, then watched.
  async watchFromQuery() {
    const url = new URLSearchParams(location.search).get("replay");
    if (url === null) return;
    try {
      const response = await fetch(url);
      if (!response.ok) throw new Error(`Cannot open file ${url}`);
      this.watch(await response.text(), url.split("/").pop());
    } catch (error) {
      showError(`${error.message}.`);
    }
  }

  watch(text, name) {
    this.page.core.watch(text, name);
    this.page.afterCall();
  }

  fullScreen() {
    const request = document.documentElement.requestFullscreen?.();
    if (request) request.catch(() => showError("The browser did not allow full screen."));
  }

  // The stored table byte for byte; a table is stored once OK was pressed in its dialog.
  exportTable() {
    this.page.storage.restore();
    const bytes = this.page.storage.fileBytes();
    if (bytes === null) {
      showMessage("No high-score table has been saved in this browser yet.");
      return;
    }
    download("zuhigh.dat", bytes);
  }

  async importTable(input) {
    const file = input.files[0];
    input.value = "";
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (this.page.core.scoresImport(bytes)) this.page.storage.persist();
    this.page.afterCall();
  }
}
