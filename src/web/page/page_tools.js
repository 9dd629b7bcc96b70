// The page's own buttons under the window: full screen, the high-score table exported to a
// file or imported from one, the last game's replay downloaded, and a replay opened, dropped
// on the page or named by ?replay=URL watched. A file is checked against the core's limits
// before any of it is copied in, and a refusal names the file and says nothing changed.
import { bodyAtMost } from "./bounded_body.js";
import { showError, showMessage } from "./dialogs.js";

const $ = (id) => document.getElementById(id);

const notWatched = (name, why) => showError(`${name} was not watched: ${why} Nothing was changed.`);
const notImported = (name, why) => showError(`${name} was not imported: ${why} The table is kept.`);
const tooBig = (what, limit) => `the file is larger than ${what} may be (${limit} bytes).`;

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
    if (file) await this.watchFile(file);
  }

  async dropped(event) {
    event.preventDefault();
    const file = event.dataTransfer.files[0];
    if (file) await this.watchFile(file);
  }

  async watchFile(file) {
    const limit = this.page.core.maxReplayBytes();
    if (file.size > limit) {
      notWatched(file.name, tooBig("a replay", limit));
      return;
    }
    this.watch(new Uint8Array(await file.arrayBuffer()), file.name);
  }

  // ?replay=URL: fetched relative to the page, then watched. A fetch that fails names the
  // whole address and what went wrong.
  async watchFromQuery() {
    const url = new URLSearchParams(location.search).get("replay");
    if (url === null) return;
    const name = url.split("/").pop();
    const address = new URL(url, location.href).href;
    let bytes;
    try {
      const response = await fetch(url);
      if (!response.ok) {
        notWatched(address, `the server answered ${response.status} ${response.statusText}`.trimEnd() + ".");
        return;
      }
      bytes = await bodyAtMost(response, this.page.core.maxReplayBytes());
    } catch (error) {
      notWatched(address, `it could not be fetched ("${error.message}": the server did not answer, or did not allow it).`);
      return;
    }
    if (bytes === null) notWatched(name, tooBig("a replay", this.page.core.maxReplayBytes()));
    else this.watch(bytes, name);
  }

  watch(bytes, name) {
    const refused = this.page.core.watch(bytes);
    this.page.afterCall();
    if (refused !== null) notWatched(name, refused);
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
    const limit = this.page.core.maxTableBytes();
    if (file.size > limit) {
      notImported(file.name, tooBig("a table", limit));
      return;
    }
    const refused = this.page.core.scoresImport(new Uint8Array(await file.arrayBuffer()));
    if (refused === null) {
      this.page.storage.persist();
      showMessage(`${file.name} was imported: it is now the high-score table.`);
    } else {
      notImported(file.name, refused);
    }
  }
}
