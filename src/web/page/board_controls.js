// The score board's controls under the window, shown only when the page's own origin answers
// as a board: "Send my games" and the name shown on the board (kept in local storage with the
// player's id and token, made at the first sending), a button that opens the board's page, one
// that starts today's daily swarm, and a line saying how the last game sent fared. Nothing is
// sent or kept before the player ticks the box, and then only games the player played: the
// driver records no watched game. Each game goes to the outbox first and leaves it once the
// board has judged or refused it, so a game played offline or while the board is down is sent
// at the next visit on the board or after the next game. Sending runs beside the game and
// never holds a tick.
import {
  BoardClient, BoardError, nameProblem, utcDate, withoutSpacesRound,
} from "./board.js";
import { OUTBOX_KEY, Outbox, REPLAY_LIMIT, waitingText } from "./outbox.js";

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
  // A game the player's own better one beats stands on no board.
  const where = ranks.length > 0 ? ranks.join(", ") : "your better game stays on the boards";
  return `Accepted: ${result.score}, ${where}.`;
}

export class BoardControls {
  // startDaily(daily) starts a game from a daily start {date, state, increment}.
  constructor(startDaily, client = new BoardClient(), outbox = new Outbox()) {
    this.startDaily = startDaily;
    this.client = client;
    this.outbox = outbox;
    this.kept = readKept();
    this.todays = null;
    this.sending = null;  // the rounds of sending under way
    this.again = false;  // a game came during them
    this.judging = new Set();  // the outbox's keys sent and awaiting their verdict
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
    this.send.addEventListener("change", () => {
      this.keep({ send: this.send.checked });
      if (this.send.checked) this.flush();
    });
    this.name.addEventListener("input",
      () => this.keep({ name: withoutSpacesRound(this.name.value) }));
    $("BoardOpen").addEventListener("click", () => window.open("/board", "_blank", "noopener"));
    $("DailySwarm").addEventListener("click", () => this.daily());
    $("BoardTools").hidden = false;
    this.flush();
    return true;
  }

  online() {
    return !$("BoardTools").hidden;
  }

  // Whether the player opted in: the box on a board, else what was kept from the last visit
  // on one, as when the page was loaded offline.
  optedIn() {
    return this.online() ? this.send.checked : this.kept.send === true;
  }

  keep(change) {
    Object.assign(this.kept, change);
    try { window.localStorage.setItem(KEY, JSON.stringify(this.kept)); } catch { /* kept for this visit */ }
  }

  // The name a new high score was entered under, for a player who has not chosen one yet.
  highScoreName(name) {
    if (typeof this.kept.name === "string" && this.kept.name !== "") return;
    this.name.value = withoutSpacesRound(name);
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

  // A game the player played has ended and replay() gives its file's text: kept in the
  // outbox when sending is on, and only then copied out of the core; sent at once on a board.
  gameRecorded(replay) {
    if (!this.optedIn()) return;
    const text = replay();
    if (text.length > REPLAY_LIMIT) {
      this.say("Not sent: the game's replay is over 1 MiB, more than the board takes.");
      return;
    }
    this.outbox.add(text);
    if (this.online()) this.flush();
  }

  // One tab's rounds run one after another, and, where the browser has locks, one tab's
  // after another's, so that a tab finds only what the others left; a game that ends during
  // them asks for one more round.
  flush() {
    if (this.sending !== null) {
      this.again = true;
      return;
    }
    const rounds = async () => {
      do {
        this.again = false;
        await this.round();
      } while (this.again);
    };
    const locked = navigator.locks ? navigator.locks.request(OUTBOX_KEY, rounds) : rounds();
    this.sending = locked.catch((error) => this.say(`Not sent: ${BoardControls.why(error)}.`))
      .finally(() => { this.sending = null; });
  }

  // The outbox goes to the board oldest first, each game's verdict awaited beside the next
  // sending and only the last one's shown. A failure that may pass stops the round with the
  // rest waiting; a game the board refuses leaves.
  async round() {
    const verdicts = [];
    const tried = new Set();
    for (;;) {
      const entry = this.outbox.entries().find((e) => !tried.has(e.key));
      if (entry === undefined || !this.optedIn()) break;
      const name = withoutSpacesRound(this.name.value);
      const problem = nameProblem(name);
      if (problem !== null) {
        this.sayWaiting(`Not sent: ${problem}.`);
        break;
      }
      tried.add(entry.key);
      const count = this.waitingCount();
      this.say(count === 1 ? "Sending the last game..." : `Sending ${count} games...`);
      let result;
      try {
        result = await this.submit(name, entry.text);
      } catch (error) {
        const refused = error instanceof BoardError && error.refused;
        if (refused) this.outbox.remove(entry.key);
        this.sayWaiting(`${refused ? "Refused" : "Not sent"}: ${BoardControls.why(error)}.`);
        if (refused) continue;
        break;
      }
      this.latest = result.id;
      this.judging.add(entry.key);
      this.say("Sent; the board is checking it.");
      verdicts.push(this.verdict(entry.key, result));
    }
    await Promise.all(verdicts);
  }

  waitingCount() {
    return this.outbox.entries().filter((entry) => !this.judging.has(entry.key)).length;
  }

  // What waits, for the end of the status line; games the storage refused wait only while
  // the page is open.
  waiting() {
    const unstored = this.outbox.unstored.length > 0 ?
      "The browser's storage is full: games not sent are lost when the page closes." : "";
    return [waitingText(this.waitingCount()), unstored].filter((part) => part !== "").join(" ");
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

  // A game leaves the outbox once judged; one still pending after POLLS tries, or whose
  // verdict was not heard, is sent again later and the board answers it with the same id.
  async verdict(key, sent) {
    let result = sent;
    let failure = null;
    try {
      for (let i = 0; i < POLLS && result.status === "pending"; ++i) {
        await new Promise((resolve) => setTimeout(resolve, POLL_MS));
        result = await this.client.submission(sent.id);
      }
    } catch (error) {
      failure = error;
    }
    this.judging.delete(key);
    if (failure === null && result.status !== "pending") this.outbox.remove(key);
    if (this.latest !== sent.id) return;
    if (failure !== null) this.sayWaiting(`Sent; the board's verdict was not heard: ${BoardControls.why(failure)}.`);
    else this.shown(result);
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
    if (result.status === "accepted") this.sayWaiting(acceptedText(result));
    else if (result.status === "rejected") this.sayWaiting(`Rejected: ${result.reason}`);
    else this.sayWaiting("Sent; the board has not checked it yet.");
  }

  // The board's words are only ever text.
  say(text) {
    this.status.textContent = text;
  }

  sayWaiting(text) {
    this.say([text, this.waiting()].filter((part) => part !== "").join(" "));
  }
}
