// The games that wait for the score board, in local storage beside the board's settings
// ("zumbra/outbox"): a JSON array of {key, text}, oldest first, so a game not sent now (no
// network, the board down or busy) is sent at a later visit. Only the newest OUTBOX_GAMES
// stay, within OUTBOX_BUDGET characters of replay text all told, well inside the ~5 MB a
// browser gives an origin. What is read back may have been damaged or written by another
// script: anything not of that shape is dropped, and nothing here ever throws.
export const OUTBOX_KEY = "zumbra/outbox";
export const OUTBOX_GAMES = 100;
export const OUTBOX_BUDGET = 3 * 1024 * 1024;
// The board takes no larger replay, so none larger is kept.
export const REPLAY_LIMIT = 1024 * 1024;

const KEY_FORM = /^[0-9]{1,16}-[0-9a-z]{1,16}$/;

const isEntry = (entry) => entry !== null && typeof entry === "object" &&
  typeof entry.key === "string" && KEY_FORM.test(entry.key) && typeof entry.text === "string" &&
  entry.text.length <= REPLAY_LIMIT && entry.text.startsWith("zumbra-replay ");

// The newest entries that keep within both bounds, oldest first.
function bounded(entries) {
  const kept = [];
  let total = 0;
  for (let i = entries.length - 1; i >= 0 && kept.length < OUTBOX_GAMES; --i) {
    total += entries[i].text.length;
    if (total > OUTBOX_BUDGET) break;
    kept.push(entries[i]);
  }
  return kept.reverse();
}

export class Outbox {
  // storage() gives the page's local storage; it may throw, as a browser in private mode does.
  constructor(storage = () => window.localStorage) {
    this.storage = storage;
    this.unstored = [];  // games the storage refused, kept while this page is open
  }

  // The games waiting, oldest first: the stored ones, then those the storage refused.
  entries() {
    return [...this.stored(), ...this.unstored];
  }

  stored() {
    let entries;
    try {
      entries = JSON.parse(this.storage().getItem(OUTBOX_KEY));
    } catch {
      return [];
    }
    if (!Array.isArray(entries)) return [];
    const keys = new Set();
    const unique = entries.filter((entry) => isEntry(entry) && !keys.has(entry.key) && keys.add(entry.key));
    return bounded(unique.map(({ key, text }) => ({ key, text })));
  }

  // Keeps a game's replay as the newest; the oldest go when the bounds or the storage say so.
  // Returns false when the storage took none of it (the game then waits only while the page
  // is open), and never keeps a replay larger than the board takes.
  add(text) {
    if (text.length > REPLAY_LIMIT) return false;
    const entry = { key: `${Date.now()}-${Math.random().toString(36).slice(2, 10) || "0"}`, text };
    const entries = bounded([...this.stored(), entry]);
    while (entries.length > 0) {
      if (this.write(entries)) return true;
      entries.shift();
    }
    this.unstored.push(entry);
    return false;
  }

  remove(key) {
    this.unstored = this.unstored.filter((entry) => entry.key !== key);
    const stored = this.stored();
    const left = stored.filter((entry) => entry.key !== key);
    if (left.length !== stored.length) this.write(left);
  }

  write(entries) {
    try {
      const storage = this.storage();
      if (entries.length === 0) storage.removeItem(OUTBOX_KEY);
      else storage.setItem(OUTBOX_KEY, JSON.stringify(entries));
      return true;
    } catch {
      return false;  // full (QuotaExceededError) or no storage at all
    }
  }
}

// "1 game waits to be sent." and the like; nothing when none waits.
export function waitingText(count) {
  if (count === 0) return "";
  return count === 1 ? "1 game waits to be sent." : `${count} games wait to be sent.`;
}
