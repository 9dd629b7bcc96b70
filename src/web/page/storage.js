// zuhigh.dat lives in the browser's local storage, byte for byte, and is copied into the
// core's file system before any read and back after every write.
const KEY = "zumbra/zuhigh.dat";
const FILE = "/zuhigh.dat";

function bytesToString(bytes) {
  let s = "";
  for (let i = 0; i < bytes.length; ++i) s += String.fromCharCode(bytes[i]);
  return s;
}

function stringToBytes(s) {
  const bytes = new Uint8Array(s.length);
  for (let i = 0; i < s.length; ++i) bytes[i] = s.charCodeAt(i) & 0xff;
  return bytes;
}

export class TableStorage {
  constructor(FS) { this.FS = FS; }

  // Puts the stored table where the core reads it; no stored table means no file.
  restore() {
    let stored = null;
    try { stored = window.localStorage.getItem(KEY); } catch { stored = null; }
    if (stored !== null) this.FS.writeFile(FILE, stringToBytes(stored));
  }

  // Keeps what the core last wrote. Storage that refuses (private mode, full) loses only the
  // keeping, never the game: the table stays in the core's file for this visit.
  persist() {
    const bytes = this.fileBytes();
    if (bytes === null) return;
    try { window.localStorage.setItem(KEY, bytesToString(bytes)); } catch { /* kept for this visit */ }
  }

  fileBytes() {
    try { return this.FS.readFile(FILE); } catch { return null; }
  }
}
