// The page's board client takes only answers of the shape the board gives and turns anything
// else (an error status, garbage, an endless or a missing answer) into one plain error.
import assert from "node:assert/strict";
import { test } from "node:test";
import path from "node:path";
import { pathToFileURL } from "node:url";

const web = process.env.ZUMBRA_WEB_SRC;
const { BoardClient, BoardError, ANSWER_LIMIT } =
  await import(pathToFileURL(path.join(web, "board.js")).href);

// A client whose every request gets `answer` (a Response, or a function making one).
function clientAnswering(answer, timeoutMs = 1000) {
  const asked = [];
  const fetchImpl = async (url, init) => {
    asked.push({ url, init });
    return typeof answer === "function" ? answer(init) : answer;
  };
  const client = new BoardClient("/", fetchImpl, timeoutMs);
  client.asked = asked;
  return client;
}

const json = (body, status = 200) => new Response(JSON.stringify(body), { status });
const DAILY = { date: "2026-12-24", random: { state: "0123456789abcdef", increment: "fedcba9876543211" } };

async function outcome(promise) {
  try {
    return { value: await promise };
  } catch (error) {
    assert.ok(error instanceof BoardError, `not a BoardError: ${error}`);
    return { error: error.message };
  }
}

test("the daily start is taken only in its exact shape", async () => {
  const bad = { error: "the board's daily swarm was not readable" };
  const withState = (state) => ({ ...DAILY, random: { ...DAILY.random, state } });
  const cases = [
    ["the board's answer", DAILY,
      { value: { date: "2026-12-24", state: DAILY.random.state, increment: DAILY.random.increment } }],
    ["no increment", { date: DAILY.date, random: { state: DAILY.random.state } }, bad],
    ["a state of 15 digits", withState("123456789abcdef"), bad],
    ["capital hex", withState("0123456789ABCDEF"), bad],
    ["a date with a time", { ...DAILY, date: "2026-12-24T00" }, bad],
    ["an array", [DAILY], bad],
    ["null", null, { error: "the board's answer was not readable" }],
  ];
  for (const [what, body, expected] of cases) {
    assert.deepEqual(await outcome(clientAnswering(json(body)).daily()), expected, what);
  }
});

test("a submission's state is read as the board words it, and nothing else", async () => {
  const bad = { error: "the board's answer was not a submission" };
  const accepted = (more) => ({ id: 3, status: "accepted", score: 950, ticks: 812, ...more });
  const ranks = { "all-time": 4, week: 2, daily: 1 };
  const cases = [
    ["pending", { id: 3, status: "pending" }, { value: { id: 3, status: "pending" } }],
    ["accepted with ranks", accepted({ ranks }), { value: accepted({ ranks }) }],
    ["accepted, off the daily board", accepted({ ranks: { ...ranks, daily: null } }),
      { value: accepted({ ranks: { "all-time": 4, week: 2 } }) }],
    ["a score in quotes", accepted({ score: "950" }), bad],
    ["a rank below zero", accepted({ ranks: { week: -1 } }), bad],
    ["rejected with its reason", { id: 3, status: "rejected", reason: "line 14: bad" },
      { value: { id: 3, status: "rejected", reason: "line 14: bad" } }],
    ["rejected without one", { id: 3, status: "rejected" }, bad],
    ["a status of its own", { id: 3, status: "queued" }, bad],
    ["no id", { status: "pending" }, bad],
  ];
  for (const [what, body, expected] of cases) {
    assert.deepEqual(await outcome(clientAnswering(json(body)).submission(3)), expected, what);
  }
});

test("a board that fails, babbles, floods or keeps silent gives one plain error", async () => {
  const never = (init) => new Promise((_, reject) => {
    init.signal.addEventListener("abort", () => reject(new Error("aborted")));
  });
  const cases = [
    ["its own error text", json({ error: "name is taken" }, 409), "name is taken"],
    ["a 500 page", new Response("<html>oops</html>", { status: 500 }), "it answered 500"],
    ["a 503 with an empty error", json({ error: "" }, 503), "it answered 503"],
    ["garbage with 200", new Response("\u0000\u00ff{{", { status: 200 }), "the board's answer was not readable"],
    ["more than the limit", new Response(new Uint8Array(ANSWER_LIMIT + 1).fill(32), { status: 200 }),
      "the board's answer was too long"],
    ["no network", () => Promise.reject(new TypeError("Failed to fetch")), "the board could not be reached"],
    ["no answer at all", never, "the board did not answer in time"],
  ];
  for (const [what, answer, expected] of cases) {
    const client = clientAnswering(answer, 30);
    assert.deepEqual(await outcome(client.daily()), { error: expected }, what);
  }
});

test("a replay sent is the board's once it names its id, its verdict always asked for", async () => {
  const bad = { error: "the board's answer was not a submission" };
  const cases = [
    ["new", json({ id: 12, status: "pending" }, 202), { value: { id: 12, status: "pending" } }],
    ["sent before and judged", json({ id: 12, status: "accepted" }, 202), { value: { id: 12, status: "pending" } }],
    ["sent before and rejected", json({ id: 12, status: "rejected" }, 202), { value: { id: 12, status: "pending" } }],
    ["no id", json({ status: "pending" }, 202), bad],
    ["a status of its own", json({ id: 12, status: "queued" }, 202), bad],
  ];
  for (const [what, answer, expected] of cases) {
    assert.deepEqual(await outcome(clientAnswering(answer).submit({ id: 7, token: "ab12" }, "r")), expected, what);
  }
});

test("the player is sent as the board wants it, and a replay as plain text", async () => {
  const client = clientAnswering(json({ id: 12, status: "pending" }, 202));
  await client.submit({ id: 7, token: "ab12" }, "zumbra-replay 2\n");
  const { url, init } = client.asked[0];
  assert.equal(url, "/api/v1/submissions");
  assert.equal(init.method, "POST");
  assert.equal(init.body, "zumbra-replay 2\n");
  assert.deepEqual(init.headers, { "Content-Type": "text/plain", Authorization: "Bearer 7:ab12" });
  assert.equal(init.cache, "no-store");
});

test("only a submission's refusal in the board's own words says the replay will never be taken", async () => {
  const said = (status) => json({ error: "the board's words" }, status);
  const cases = [
    ["no replay in the body", said(400), true],
    ["sent before by another player", said(409), true],
    ["too large", said(413), true],
    ["not text", said(415), true],
    ["a proxy's 413 page", new Response("<html>too large</html>", { status: 413 }), false],
    ["a 400 with no words", json({}, 400), false],
    ["an unknown player", said(401), false],
    ["not found", said(404), false],
    ["too many requests", said(429), false],
    ["busy judging", said(503), false],
    ["a failure", said(500), false],
    ["garbage with 202", new Response("{{", { status: 202 }), false],
    ["no network", () => Promise.reject(new TypeError("Failed to fetch")), false],
  ];
  for (const [what, answer, refused] of cases) {
    const client = clientAnswering(answer);
    await assert.rejects(client.submit({ id: 7, token: "ab12" }, "zumbra-replay 2\n"),
                         (error) => error instanceof BoardError && error.refused === refused, what);
  }
  // A name the board refuses is no refusal of a game.
  const naming = clientAnswering(said(400));
  await assert.rejects(naming.register("Ada"), (error) => error.status === 400 && !error.refused);
});
