// The page's own buttons under the window: full screen, and the high-score table exported
// to a file or imported from one.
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
