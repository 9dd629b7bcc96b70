// The score board: the three boards as tabs, 25 rows a page, a player's place found by id,
// and each game's replay watched in the game page. Every value from the server is
// untrusted: read within a limit, checked for its type, and set as text, never as markup.
// Where the board stands lives in the address (#week/26, #daily/player/7), so Back works.

import { bodyAtMost } from "./bounded_body.js";

const PAGE_ROWS = 25;
const MAX_ANSWER_BYTES = 256 * 1024;
const BOARDS = ["all-time", "week", "daily"];
const PLAYER_ID = /^[1-9][0-9]{0,17}$/;
const FIRST_RANK = /^[1-9][0-9]{0,8}$/;
const DAY = /^\d{4}-\d{2}-\d{2}$/;
const EMPTY = {
  "all-time": "No games on this board yet.",
  week: "No games this week yet.",
  daily: "No one has played today's daily swarm yet.",
};

const $ = (id) => document.getElementById(id);

// What the board says when the server fails it, shown to the player as it is; with the
// status when the server refused the request (asking again would not help).
class AnswerError extends Error {
  constructor(message, status = 0) {
    super(message);
    this.status = status;
  }
}

// The body as text, or null as soon as it is longer than `limit`.
async function textAtMost(response, limit) {
  const bytes = await bodyAtMost(response, limit);
  return bytes === null ? null : new TextDecoder().decode(bytes);
}

async function fetchJson(path) {
  let response, text;
  try {
    response = await fetch(path, { headers: { Accept: "application/json" } });
    text = await textAtMost(response, MAX_ANSWER_BYTES);
  } catch (error) {
    throw new AnswerError(`the server did not answer (${error.message}).`);
  }
  if (text === null) throw new AnswerError("the server's answer was too long.");
  let body = null;
  try {
    body = JSON.parse(text);
  } catch {
    // not JSON: said below
  }
  if (!response.ok) {
    const said = typeof body?.error === "string" ? `: ${body.error.replace(/\.$/, "")}` : "";
    throw new AnswerError(`the server answered ${response.status}${said}.`, response.status);
  }
  if (body === null || typeof body !== "object") throw new AnswerError("the server's answer was not JSON.");
  return body;
}

const isCount = (value) => Number.isSafeInteger(value) && value >= 0;
const notABoard = () => new AnswerError("the server's answer was not a board.");

function checkEntry(entry) {
  if (entry === null || typeof entry !== "object") throw notABoard();
  const { rank, name, score, ticks, date, replay } = entry;
  if (!isCount(rank) || rank < 1 || typeof name !== "string" || !isCount(score) ||
      !isCount(ticks) || typeof date !== "string" || !isCount(replay) || replay < 1) throw notABoard();
  return { rank, name, score, ticks, date, replay };
}

function checkBoard(body) {
  if (!isCount(body.total) || !Array.isArray(body.entries) || body.entries.length > 100) throw notABoard();
  return { total: body.total, rank: body.rank, entries: body.entries.map(checkEntry) };
}

// The address's part after #: "week", "week/26" (the first rank shown), "week/player/7".
function fromHash(hash) {
  const [name = "", where = "", id = ""] = hash.replace(/^#/, "").split("/");
  const board = BOARDS.includes(name) ? name : "all-time";
  if (where === "player" && PLAYER_ID.test(id)) return { board, player: id, offset: 0 };
  return { board, player: null, offset: FIRST_RANK.test(where) ? Number(where) - 1 : 0 };
}

function toHash({ board, player, offset }) {
  if (player !== null) return `#${board}/player/${player}`;
  return offset > 0 ? `#${board}/${offset + 1}` : `#${board}`;
}

// The day and the time of day of an ISO 8601 date-time, as the board's own columns; any
// other text is shown as it came.
function when(text) {
  const time = document.createElement("time");
  const parts = /^(\d{4}-\d{2}-\d{2})T(\d{2}:\d{2})/.exec(text);
  if (parts === null) {
    time.textContent = text;
    return time;
  }
  time.dateTime = text;
  const day = document.createElement("span");
  day.textContent = parts[1];
  const clock = document.createElement("span");
  clock.className = "clock";
  clock.textContent = ` ${parts[2]}`;
  time.append(day, clock);
  return time;
}

function cell(row, className, text) {
  const td = document.createElement("td");
  td.className = className;
  td.textContent = text;
  row.append(td);
  return td;
}

function boardRow(entry, isPlayer) {
  const row = document.createElement("tr");
  if (isPlayer) {
    row.className = "player";
    row.setAttribute("aria-current", "true");
  }
  cell(row, "rank", String(entry.rank));
  cell(row, "name", entry.name);
  cell(row, "score", String(entry.score));
  cell(row, "ticks", String(entry.ticks));
  cell(row, "date", "").append(when(entry.date));
  const watch = document.createElement("a");
  watch.href = `/?replay=/api/v1/replays/${entry.replay}.zrp`;
  watch.textContent = "Watch";
  watch.setAttribute("aria-label", `Watch the game ranked ${entry.rank}`);
  cell(row, "watch", "").append(watch);
  return row;
}

// The answer around a player names the player's rank; an answer without one marks no row.
function playerIndex(entries, rank) {
  return isCount(rank) ? entries.findIndex((entry) => entry.rank === rank) : -1;
}

class Board {
  constructor() {
    this.tabs = [...document.querySelectorAll("[role=tab]")];
    this.notes = {};
    this.shown = 0;  // the latest load's number: an older answer arriving late is dropped
    this.state = fromHash(location.hash);
    this.previous = this.next = 0;
    for (const tab of this.tabs) {
      tab.addEventListener("click", () => this.go({ ...this.state, board: tab.dataset.board, offset: 0 }));
      tab.addEventListener("keydown", (event) => this.tabKey(event, tab));
    }
    $("Previous").addEventListener("click", () => this.go({ ...this.state, player: null, offset: this.previous }));
    $("Next").addEventListener("click", () => this.go({ ...this.state, player: null, offset: this.next }));
    $("ShowTop").addEventListener("click", () => this.go({ ...this.state, player: null, offset: 0 }));
    $("Retry").addEventListener("click", () => this.load(this.state));
    $("FindMe").addEventListener("submit", (event) => this.findMe(event));
    window.addEventListener("hashchange", () => this.load(fromHash(location.hash)));
  }

  // Shows `state` and keeps it in the address; Back comes to it again through hashchange.
  go(state, replace = false) {
    const hash = toHash(state);
    if (replace) history.replaceState(null, "", hash);
    else if (location.hash !== hash) history.pushState(null, "", hash);
    this.load(state);
  }

  findMe(event) {
    event.preventDefault();
    // The form's own pattern has refused anything but a whole number by now.
    this.go({ ...this.state, player: $("PlayerId").value, offset: 0 });
  }

  // Left and Right (Home and End) move between the tabs, as in any tab strip.
  tabKey(event, tab) {
    const at = this.tabs.indexOf(tab);
    const to = { ArrowLeft: at - 1, ArrowRight: at + 1, Home: 0, End: this.tabs.length - 1 }[event.key];
    if (to === undefined) return;
    event.preventDefault();
    const next = this.tabs[(to + this.tabs.length) % this.tabs.length];
    next.focus();
    next.click();
  }

  async readNotes() {
    try {
      const { boards } = await fetchJson("/api/v1/boards");
      for (const { board, from, date } of Array.isArray(boards) ? boards : []) {
        if (board === "week" && DAY.test(from)) this.notes.week = `Games since Monday ${from}, 00:00 UTC.`;
        if (board === "daily" && DAY.test(date)) this.notes.daily = `The daily swarm of ${date}: the same swarm for everyone all day.`;
      }
    } catch (error) {
      if (!(error instanceof AnswerError)) throw error;
    }
    this.showNote();
  }

  showNote() {
    const plain = { "all-time": "Every player's best game since the board began.",
                    week: "Games since Monday, 00:00 UTC.", daily: "Today's daily swarm: the same swarm for everyone." };
    $("BoardNote").textContent = this.notes[this.state.board] ?? plain[this.state.board];
  }

  async load(state) {
    const mine = ++this.shown;
    this.state = state;
    for (const tab of this.tabs) {
      const selected = tab.dataset.board === state.board;
      tab.setAttribute("aria-selected", String(selected));
      tab.tabIndex = selected ? 0 : -1;
    }
    $("BoardPanel").setAttribute("aria-labelledby", `Tab-${state.board}`);
    $("ShowTop").hidden = state.player === null;
    if (state.player !== null) $("PlayerId").value = state.player;
    this.showNote();
    $("BoardPanel").dataset.state = "loading";
    $("Board").setAttribute("aria-busy", "true");
    try {
      const page = checkBoard(await fetchJson(state.player === null
        ? `/api/v1/boards/${state.board}?offset=${state.offset}&limit=${PAGE_ROWS}`
        : `/api/v1/boards/${state.board}/around/${state.player}`));
      if (mine === this.shown) this.show(state, page);
    } catch (error) {
      if (!(error instanceof AnswerError)) throw error;
      if (mine !== this.shown) return;
      $("Rows").replaceChildren();
      this.showRange(0, 0, 0);
      const refused = error.status >= 400 && error.status < 500;
      this.setStatus("error", `The board could not be loaded: ${error.message}`, !refused);
    }
  }

  show(state, { total, rank, entries }) {
    // An address past the end (the board got shorter) shows the last page instead.
    if (entries.length === 0 && total > 0 && state.player === null && state.offset > 0) {
      this.go({ ...state, offset: Math.floor((total - 1) / PAGE_ROWS) * PAGE_ROWS }, true);
      return;
    }
    const at = state.player === null ? -1 : playerIndex(entries, rank);
    $("Rows").replaceChildren(...entries.map((entry, i) => boardRow(entry, i === at)));
    if (entries.length === 0) {
      this.showRange(0, 0, 0);
      this.setStatus("empty", state.player === null ? EMPTY[state.board]
        : `Player ${state.player} has no game on this board.`);
      return;
    }
    this.showRange(entries[0].rank, entries[entries.length - 1].rank, total);
    this.setStatus("rows", "");
  }

  // "1–25 of 312", and where Previous and Next go from there.
  showRange(first, last, total) {
    $("Range").textContent = total > 0 ? `${first}\u2013${last} of ${total}` : "";
    this.previous = Math.max(0, first - 1 - PAGE_ROWS);
    this.next = last;
    $("Previous").disabled = first <= 1;
    $("Next").disabled = last >= total;
  }

  setStatus(kind, text, canRetry = false) {
    $("BoardPanel").dataset.state = kind;
    $("Board").setAttribute("aria-busy", "false");
    $("Status").hidden = text === "";
    $("Status").className = kind;
    $("StatusText").textContent = text;
    $("Retry").hidden = !canRetry;
  }
}

const board = new Board();
board.load(board.state);
board.readNotes();
