// The page's outbox keeps the newest games in the order they ended within its bounds, loses no
// game to a full or missing storage while the page is open, and takes back from local storage
// only entries of its own shape, whatever else is found there.
import assert from "node:assert/strict";
import { test } from "node:test";
import path from "node:path";
import { pathToFileURL } from "node:url";

const web = process.env.ZUMBRA_WEB_SRC;
const { Outbox, OUTBOX_KEY, OUTBOX_GAMES, OUTBOX_BUDGET, REPLAY_LIMIT } =
  await import(pathToFileURL(path.join(web, "outbox.js")).href);

// Local storage as a browser has it: strings only, and a quota over all its keys that a
// write beyond throws QuotaExceededError for.
class FakeStorage {
  constructor(quota = Infinity) {
    this.items = new Map();
    this.quota = quota;
  }

  getItem(key) { return this.items.has(key) ? this.items.get(key) : null; }

  setItem(key, value) {
    let used = key.length + String(value).length;
    for (const [k, v] of this.items) if (k !== key) used += k.length + v.length;
    if (used > this.quota) throw new DOMException("the quota has been exceeded", "QuotaExceededError");
    this.items.set(key, String(value));
  }

  removeItem(key) { this.items.delete(key); }
}

const replay = (n, length = 0) => `zumbra-replay 2\nseed ${n}\n`.padEnd(length, "x");
const texts = (outbox) => outbox.entries().map((entry) => entry.text);
const outboxOn = (storage) => new Outbox(() => storage);

test("the newest games stay, in the order they ended, within the count and the budget", () => {
  const many = outboxOn(new FakeStorage());
  const ended = Array.from({ length: OUTBOX_GAMES + 5 }, (_, n) => replay(n));
  for (const text of ended) assert.equal(many.add(text), true);
  assert.deepEqual(texts(many), ended.slice(5));

  // Four replays of the largest size the board takes: the budget holds the newest three.
  const large = outboxOn(new FakeStorage());
  const big = [1, 2, 3, 4].map((n) => replay(n, REPLAY_LIMIT));
  assert.ok(3 * REPLAY_LIMIT <= OUTBOX_BUDGET && 4 * REPLAY_LIMIT > OUTBOX_BUDGET);
  for (const text of big) large.add(text);
  assert.deepEqual(texts(large), big.slice(1));

  assert.equal(large.add(replay(5, REPLAY_LIMIT + 1)), false);
  assert.deepEqual(texts(large), big.slice(1));
});

test("a full storage drops the oldest games first, and what it cannot take waits in memory", () => {
  const storage = new FakeStorage(4000);
  storage.setItem("zumbra/zuhigh.dat", "t".repeat(1000));
  const outbox = outboxOn(storage);
  const ended = [1, 2, 3, 4].map((n) => replay(n, 900));
  for (const text of ended) assert.equal(outbox.add(text), true);
  assert.deepEqual(texts(outbox), ended.slice(1));
  assert.equal(storage.getItem("zumbra/zuhigh.dat").length, 1000);

  // A game larger than the room left fits nowhere, yet still waits, and costs no other.
  const huge = replay(5, 3100);
  assert.equal(outbox.add(huge), false);
  assert.deepEqual(texts(outbox), [...ended.slice(1), huge]);
  const [unstored] = outbox.unstored;
  outbox.remove(unstored.key);
  assert.deepEqual(texts(outbox), ended.slice(1));

  const noStorage = new Outbox(() => { throw new DOMException("denied", "SecurityError"); });
  assert.equal(noStorage.add(replay(6)), false);
  assert.deepEqual(texts(noStorage), [replay(6)]);
});

test("two pages on one storage see each other's games and removals", () => {
  const storage = new FakeStorage();
  const [first, second] = [outboxOn(storage), outboxOn(storage)];
  first.add(replay(1));
  second.add(replay(2));
  first.add(replay(3));
  const [one, two] = second.entries();
  first.remove(two.key);
  second.remove(one.key);
  assert.deepEqual(texts(first), [replay(3)]);
  first.remove(first.entries()[0].key);
  assert.equal(storage.getItem(OUTBOX_KEY), null);
});

test("a damaged or foreign stored outbox gives only its well-formed entries and never throws", () => {
  const good = { key: "1766000000000-abc", text: replay(1) };
  const next = { key: "1766000000001-x9", text: replay(2) };
  const cases = [
    ["nothing stored", null, []],
    ["not JSON", "[{\"key\": ", []],
    ["an object", JSON.stringify({ 0: good }), []],
    ["a string", JSON.stringify("zumbra-replay 2"), []],
    ["well-formed", JSON.stringify([good, next]), [good, next]],
    ["bad entries among good ones", JSON.stringify([
      null, 7, "zumbra-replay 2", [good.key, good.text], good,
      { key: "1-a", text: "not a replay" },
      { key: "../x", text: replay(3) },
      { key: 12, text: replay(4) },
      { key: "2-b", text: 5 },
      { key: "3-c", text: replay(5, REPLAY_LIMIT + 1) },
      { ...good, text: replay(6) },
      next]), [good, next]],
    ["more fields than its own", JSON.stringify([{ ...good, extra: "x".repeat(10) }]), [good]],
    ["more games than the bound", JSON.stringify(Array.from({ length: OUTBOX_GAMES + 1 },
      (_, n) => ({ key: `${n}-a`, text: replay(n) }))),
    Array.from({ length: OUTBOX_GAMES }, (_, n) => ({ key: `${n + 1}-a`, text: replay(n + 1) }))],
  ];
  for (const [what, stored, expected] of cases) {
    const storage = new FakeStorage();
    if (stored !== null) storage.setItem(OUTBOX_KEY, stored);
    const outbox = outboxOn(storage);
    assert.deepEqual(outbox.entries(), expected, what);
    // A new game goes after what was well-formed, and the damage is written over.
    outbox.add(replay(99));
    assert.deepEqual(texts(outbox), [...expected.slice(expected.length === OUTBOX_GAMES ? 1 : 0)
      .map((e) => e.text), replay(99)], what);
    assert.ok(Array.isArray(JSON.parse(storage.getItem(OUTBOX_KEY))), what);
  }
});
