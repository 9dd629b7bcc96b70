// The score board's controls under the window, shown only when the page's own origin answers
// as a board: "Send my games" and the name shown on the board (kept in local storage with the
// player's id and token, made at the first sending), a button that opens the board's page, one
// that starts today's daily swarm, and a line saying how the last game sent fared. Nothing is
// sent before the player ticks the box, and then only games the player played: the driver
// records no watched game. Sending runs beside the game and never holds a tick.
import { BoardClient, BoardError, nameProblem, utcDate } from "./board.js";

const $ = (id) => document.getElementById(id);
const KEY = "zumbra/board";
const POLLS = 30;
const POLL_MS = 1000;

const RANK_NAMES = [["all-time", "all time"], ["week", "this week"], ["daily", "today"]];

function readKept() {
  try {
    const kept = JSON.parse(window.localStorage.getItem(KEY));
    if (kept !== null && typeof kept === "object") return kept;
  } catch { /* nothing kept, or not readable: start afresh */ }
  return {};
}

function acceptedText(result) {
  const ranks = RANK_NAMES.filter(([board]) => result.ranks[board] !== undefined)
    .map(([board, words]) => `#${result.ranks[board]} ${words}`);
  return `Accepted: ${result.score}${ranks.length > 0 ? `, ${ranks.join(", ")}` : ""}.`;
}

export class BoardControls {
  // startDaily(daily) starts a game from a daily start {date, state, increment}.
  constructor(startDaily, client = new BoardClient()) {
    this.startDaily = startDaily;
    this.client = client;
    this.kept = readKept();
    this.todays = null;
    this.sending = Promise.resolve();
    this.latest = null;  // the id of the last game sent
    this.send = $("BoardSend");
    this.name = $("BoardName");
    this.status = $("BoardStatus");
  }

  // Asks the origin for today's daily swarm; the controls show only when it answers as a
  // board. Returns whether it did.
  async probe() {
    try {
      this.todays = await this.client.daily();
    } catch {
      return false;
    }
    this.send.checked = this.kept.send === true;
    this.name.value = typeof this.kept.name === "string" ? this.kept.name : "";
    this.send.addEventListener("change", () => this.keep({ send: this.send.checked }));
    this.name.addEventListener("input", () => this.keep({ name: this.name.value.trim() }));
    $("BoardOpen").addEventListener("click", () => window.open("/board", "_blank", "noopener"));
    $("DailySwarm").addEventListener("click", () => this.daily());
    $("BoardTools").hidden = false;
    return true;
  }

  keep(change) {
    Object.assign(this.kept, change);
    try { window.localStorage.setItem(KEY, JSON.stringify(this.kept)); } catch { /* kept for this visit */ }
  }

  // The name a new high score was entered under, for a player who has not chosen one yet.
  highScoreName(name) {
    if (typeof this.kept.name === "string" && this.kept.name !== "") return;
    this.name.value = name.trim();
    this.keep({ name: this.name.value });
  }

  // Today's start, fetched again once the day the page has is over.
  async daily() {
    if (this.todays === null || this.todays.date !== utcDate()) {
      try {
        this.todays = await this.client.daily();
      } catch (error) {
        this.say(`Today's daily swarm could not be fetched: ${BoardControls.why(error)}.`);
        return;
      }
    }
    this.startDaily(this.todays);
  }

  // A game the player played has ended and replay() gives its file's text: sent after the
  // ones before it when sending is on, and only then copied out of the core.
  gameRecorded(replay) {
    if ($("BoardTools").hidden || !this.send.checked) return;
    const name = this.name.value.trim();
    const problem = nameProblem(name);
    if (problem !== null) {
      this.say(`Not sent: ${problem}.`);
      return;
    }
    const text = replay();
    this.sending = this.sending.then(() => this.sendOne(text, name));
  }

  // Games are sent in the order they ended; the board's verdict is awaited beside the next
  // sending, and only the last game's is shown.
  async sendOne(text, name) {
    this.say("Sending the last game...");
    let result;
    try {
      result = await this.submit(name, text);
    } catch (error) {
      this.say(`Not sent: ${BoardControls.why(error)}.`);
      return;
    }
    this.latest = result.id;
    this.say("Sent; the board is checking it.");
    this.verdict(result).catch((error) => {
      if (this.latest !== result.id) return;
      this.say(`Sent; the board's verdict was not heard: ${BoardControls.why(error)}.`);
    });
  }

  // A board that no longer knows the kept player (401) gets a new one, once.
  async submit(name, text) {
    try {
      return await this.client.submit(await this.player(name), text);
    } catch (error) {
      if (!(error instanceof BoardError) || error.status !== 401) throw error;
      this.keep({ player: null });
      return this.client.submit(await this.player(name), text);
    }
  }

  async verdict(sent) {
    let result = sent;
    for (let i = 0; i < POLLS && result.status === "pending" && this.latest === sent.id; ++i) {
      await new Promise((resolve) => setTimeout(resolve, POLL_MS));
      result = await this.client.submission(sent.id);
    }
    if (this.latest === sent.id) this.shown(result);
  }

  static why(error) {
    return error instanceof BoardError ? error.message : String(error);
  }

  // The player's id and token, made at the first sending; the name on the board follows the
  // one in the box.
  async player(name) {
    let player = this.kept.player;
    if (!player || !Number.isSafeInteger(player.id) || typeof player.token !== "string") {
      player = { ...(await this.client.register(name)), name };
      this.keep({ player });
    } else if (player.name !== name) {
      await this.client.rename(player, name);
      player = { ...player, name };
      this.keep({ player });
    }
    return player;
  }

  shown(result) {
    if (result.status === "accepted") this.say(acceptedText(result));
    else if (result.status === "rejected") this.say(`Rejected: ${result.reason}`);
    else this.say("Sent; the board has not checked it yet.");
  }

  // The board's words are only ever text.
  say(text) {
    this.status.textContent = text;
  }
}
