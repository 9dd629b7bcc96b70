// The score board at the page's own origin: its API under /api/v1, every answer read within a
// size and a time limit and checked for the shape it must have, so a board that is slow,
// wrong or answers garbage gives a plain error and never more. Nothing here runs inside a
// tick; the caller awaits these calls beside the game.
import { bodyAtMost } from "./bounded_body.js";

export const ANSWER_LIMIT = 64 * 1024;
export const ANSWER_TIMEOUT_MS = 15000;

// What went wrong with one call, in words for the status line. `said` tells that the words
// are the board's own; `refused`, that the board will never take the replay sent.
export class BoardError extends Error {
  constructor(message, status = 0, said = false) {
    super(message);
    this.status = status;
    this.said = said;
    this.refused = false;
  }
}

// The refusals of a submission that hold for that replay whatever the board's load: no
// replay, one already sent by another player, too large, not text. Only the board's own
// words count, as a proxy in front of it may answer 400 or 413 for reasons of its own; any
// other failure (429, 503, 5xx, no answer) is for later.
const REFUSALS = [400, 409, 413, 415];

const HEX16 = /^[0-9a-f]{16}$/;
const DATE = /^\d{4}-\d{2}-\d{2}$/;
const isCount = (value) => Number.isSafeInteger(value) && value >= 0;
const isText = (value, most) => typeof value === "string" && value.length <= most;

// The board's rule for names (src/verify/board_name.h), in its words: 1 to 32 code points,
// none of them a control (C0, DEL, C1), a line or paragraph separator, a zero-width or
// direction mark, an isolate or the byte order mark. A surrogate alone is what the board
// reads as bytes that are not UTF-8. The first fault from the front decides, as on the board.
const MAX_NAME_CHARACTERS = 32;
const UNPRINTABLE = /^[\u0000-\u001f\u007f-\u009f\u200b-\u200f\u2028\u2029\u202a-\u202e\u2066-\u2069\ufeff]$/u;
const LONE_SURROGATE = /^[\ud800-\udfff]$/u;

// Why the board would refuse `name`, or null when it would take it.
export function nameProblem(name) {
  if (name === "") return "a name needs at least one character";
  const characters = [...name];
  for (let at = 0; at < characters.length; ++at) {
    if (LONE_SURROGATE.test(characters[at])) return "a name must be UTF-8 text";
    if (UNPRINTABLE.test(characters[at])) return "a name may not hold control characters";
    if (at >= MAX_NAME_CHARACTERS) return `a name has at most ${MAX_NAME_CHARACTERS} characters`;
  }
  return null;
}

// The name as the player means it: spaces typed round it dropped, as the window drops them.
// Only spaces: any other character is the rule's to judge.
export function withoutSpacesRound(name) {
  return name.replace(/^ +| +$/g, "");
}

// Today's date on the board's clock, which counts days in UTC.
export function utcDate(now = new Date()) {
  return now.toISOString().slice(0, 10);
}

async function textAtMost(response, limit) {
  const bytes = await bodyAtMost(response, limit);
  if (bytes === null) throw new BoardError("the board's answer was too long");
  return new TextDecoder().decode(bytes);
}

// The daily start, or why the answer is not one.
function checkDaily(answer) {
  const random = answer?.random;
  if (!isText(answer?.date, 10) || !DATE.test(answer.date) || !isText(random?.state, 16) ||
      !HEX16.test(random.state) || !isText(random?.increment, 16) || !HEX16.test(random.increment)) {
    throw new BoardError("the board's daily swarm was not readable");
  }
  return { date: answer.date, state: random.state, increment: random.increment };
}

function checkPlayer(answer) {
  if (!isCount(answer?.id) || !isText(answer?.token, 256) || !/^[0-9a-f]+$/.test(answer.token)) {
    throw new BoardError("the board's answer was not a player");
  }
  return { id: answer.id, token: answer.token };
}

// A submission's state: pending, accepted with its score, ticks and ranks, or rejected with
// the board's reason.
function checkSubmission(answer) {
  const unreadable = () => new BoardError("the board's answer was not a submission");
  if (!isCount(answer?.id)) throw unreadable();
  switch (answer.status) {
    case "pending": return { id: answer.id, status: "pending" };
    case "rejected":
      if (!isText(answer.reason, 1000)) throw unreadable();
      return { id: answer.id, status: "rejected", reason: answer.reason };
    case "accepted": {
      const ranks = answer.ranks ?? {};
      if (!isCount(answer.score) || !isCount(answer.ticks) || typeof ranks !== "object") throw unreadable();
      const kept = {};
      for (const board of ["all-time", "week", "daily"]) {
        if (ranks[board] === undefined || ranks[board] === null) continue;
        if (!isCount(ranks[board])) throw unreadable();
        kept[board] = ranks[board];
      }
      return { id: answer.id, status: "accepted", score: answer.score, ticks: answer.ticks, ranks: kept };
    }
    default: throw unreadable();
  }
}

// The JSON of an answer with an expected status, or the board's own words on why not.
function readAnswer(response, text, expected) {
  let answer = null;
  try { answer = JSON.parse(text); } catch { answer = null; }
  if (expected.includes(response.status)) {
    if (answer === null) throw new BoardError("the board's answer was not readable");
    return answer;
  }
  const said = isText(answer?.error, 1000) && answer.error !== "";
  throw new BoardError(said ? answer.error : `it answered ${response.status}`, response.status, said);
}

export class BoardClient {
  // base: the board's address ("/" for the page's own origin); fetchImpl and the limits may
  // be replaced by tests.
  constructor(base = "/", fetchImpl = (...args) => fetch(...args), timeoutMs = ANSWER_TIMEOUT_MS) {
    this.base = base.endsWith("/") ? base : `${base}/`;
    this.fetch = fetchImpl;
    this.timeoutMs = timeoutMs;
  }

  // One call: the answer's JSON when its status is `expected`, else a BoardError with the
  // board's own error text when it gave one.
  async call(path, expected, { method = "GET", body, type, player } = {}) {
    const headers = {};
    if (type) headers["Content-Type"] = type;
    if (player) headers.Authorization = `Bearer ${player.id}:${player.token}`;
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), this.timeoutMs);
    const late = (otherwise) => new BoardError(abort.signal.aborted ? "the board did not answer in time" : otherwise);
    try {
      let response;
      try {
        response = await this.fetch(this.base + path,
                                    { method, body, headers, cache: "no-store", signal: abort.signal });
      } catch {
        throw late("the board could not be reached");
      }
      return readAnswer(response, await textAtMost(response, ANSWER_LIMIT), expected);
    } catch (error) {
      throw error instanceof BoardError ? error : late("the board's answer broke off");
    } finally {
      clearTimeout(timer);
    }
  }

  async daily() { return checkDaily(await this.call("api/v1/daily", [200])); }

  async register(name) {
    return checkPlayer(await this.call("api/v1/players", [201], {
      method: "POST", body: JSON.stringify({ name }), type: "application/json" }));
  }

  async rename(player, name) {
    await this.call(`api/v1/players/${player.id}`, [200], {
      method: "PUT", body: JSON.stringify({ name }), type: "application/json", player });
  }

  // The board has the replay: its id, whose verdict submission() tells. A replay sent again
  // comes back with the verdict it has by then; it is asked for all the same, so that one
  // reading of a verdict serves both.
  async submit(player, replayText) {
    try {
      const answer = await this.call("api/v1/submissions", [200, 201, 202], {
        method: "POST", body: replayText, type: "text/plain", player });
      if (!isCount(answer?.id) || !["pending", "accepted", "rejected"].includes(answer.status)) {
        throw new BoardError("the board's answer was not a submission");
      }
      return { id: answer.id, status: "pending" };
    } catch (error) {
      if (error instanceof BoardError) error.refused = error.said && REFUSALS.includes(error.status);
      throw error;
    }
  }

  async submission(id) { return checkSubmission(await this.call(`api/v1/submissions/${id}`, [200])); }
}
