// The page's clock keeps the 100 ms tick without drift, catches up at most three ticks and
// never runs early; its media players report exactly as the game's sound rules expect.
import assert from "node:assert/strict";
import { test } from "node:test";
import path from "node:path";
import { pathToFileURL } from "node:url";

const web = process.env.ZUMBRA_WEB_SRC;
const load = (name) => import(pathToFileURL(path.join(web, name)).href);
const { GameClock, TICK_MS } = await load("game_clock.js");
const { MediaPlayer } = await load("media_player.js");

// A clock driven by hand: time moves only when the test says, timers fire in order.
function fakeTime() {
  const t = { now: 0, timers: [] };
  t.lateness = 0;    // added to every delay
  t.earliness = 1;   // the part of a delay that passes before the timer fires
  t.schedule = (f, ms) => {
    const timer = { at: t.now + Math.ceil(ms * t.earliness) + t.lateness, f };
    t.timers.push(timer);
    return timer;
  };
  t.cancel = (timer) => { t.timers = t.timers.filter((x) => x !== timer); };
  t.advance = (ms) => {
    const end = t.now + ms;
    for (;;) {
      t.timers.sort((a, b) => a.at - b.at);
      const next = t.timers[0];
      if (!next || next.at > end) break;
      t.timers.shift();
      t.now = Math.max(t.now, next.at);
      next.f();
    }
    t.now = end;
  };
  return t;
}

function clockWithTicks(t) {
  const ticks = [];
  const clock = new GameClock(() => ticks.push(t.now), () => t.now, t.schedule, t.cancel);
  return { clock, ticks };
}

test("ticks come every 100 ms from the switch-on without drift, even from late timers", () => {
  const t = fakeTime();
  const { clock, ticks } = clockWithTicks(t);
  // Each timer is served 7 ms late; the due times stay on the 100 ms grid.
  t.lateness = 7;
  t.now = 5;
  clock.setEnabled(true);
  t.advance(1000);
  assert.deepEqual(ticks.map((x) => x - 5), [107, 207, 307, 407, 507, 607, 707, 807, 907]);
});

test("a timer that fires early runs no tick before it is due", () => {
  const t = fakeTime();
  const { clock, ticks } = clockWithTicks(t);
  t.earliness = 0.9;
  clock.setEnabled(true);
  t.advance(350);
  assert.deepEqual(ticks, [100, 200, 300]);
});

test("after a stall at most three late ticks run, then the grid goes on", () => {
  const t = fakeTime();
  const { clock, ticks } = clockWithTicks(t);
  clock.setEnabled(true);
  t.timers = [];          // the page was frozen: no timer fired
  t.now = 1050;
  clock.run();
  assert.equal(ticks.length, 3);
  t.advance(100);
  assert.equal(ticks.length, 4);
  assert.equal(ticks[3], 1100);
});

test("switching on a running timer keeps its interval; off stops it", () => {
  const t = fakeTime();
  const { clock, ticks } = clockWithTicks(t);
  clock.setEnabled(true);
  t.advance(150);
  clock.setEnabled(true);
  t.advance(60);
  assert.deepEqual(ticks, [100, 200]);
  clock.setEnabled(false);
  t.advance(1000);
  assert.equal(ticks.length, 2);
  assert.equal(TICK_MS, 100);
});

// Just enough of Web Audio for the players: sources that end when the test says.
function fakeAudio() {
  const audio = { currentTime: 0, sources: [] };
  audio.createBufferSource = () => {
    const s = { connect() {}, start(_, offset) { s.offset = offset; s.playing = true; },
                stop() { s.playing = false; } };
    audio.sources.push(s);
    return s;
  };
  return audio;
}

async function reportsOf(action) {
  let reports = 0;
  const audio = fakeAudio();
  const player = new MediaPlayer(() => { reports += 1; });
  player.open(audio, {}, { duration: 2 });
  await action(player, audio);
  await new Promise((r) => setTimeout(r, 5));
  return { reports, player, audio };
}

test("media players report once per asking command, later, and keep their position", async () => {
  const cases = [
    ["a play that ends", (p, a) => { p.play(); a.currentTime = 2; a.sources[0].onended(); }, 1],
    ["a play cut off by its own rewind", (p) => { p.play(); p.rewind(); }, 1],
    ["a stop asks for nothing", (p) => { p.stop(); }, 0],
    ["play, Notify, then a stop: two", (p) => { p.play(); p.setNotify(true); p.stop(); }, 2],
    ["a play superseded by another", (p) => { p.play(); p.play(); }, 1],
    ["a rewind leaves Notify for the stop", (p) => { p.setNotify(true); p.rewind(); p.stop(); }, 1],
  ];
  for (const [what, action, expected] of cases) {
    const { reports } = await reportsOf(action);
    assert.equal(reports, expected, what);
  }
  const { player, audio } = await reportsOf((p, a) => { p.play(); a.currentTime = 0.5; p.stop(); });
  assert.equal(player.position, 0.5);
  player.play();
  assert.equal(audio.sources.at(-1).offset, 0.5);
});

test("a play at the end of the medium starts again from its beginning", async () => {
  const { player, audio } = await reportsOf((p, a) => { p.play(); a.currentTime = 2; a.sources[0].onended(); });
  player.play();
  assert.equal(audio.sources.at(-1).offset, 0);
});

const { SoundSystem } = await load("sound.js");

// The Options menu's two check marks, as the sound rules read and set them.
function fakeMenu() {
  return { soundChecked: true, musicChecked: true,
           setChecks(sound, music) { this.soundChecked = sound; this.musicChecked = music; } };
}

function openSound(menu) {
  const audio = fakeAudio();
  const sound = new SoundSystem(menu, () => {});
  for (const player of [sound.spray, sound.canLost, sound.music]) player.open(audio, {}, { duration: 3 });
  return { sound, audio };
}

const tick = () => new Promise((r) => setTimeout(r, 5));

test("an effect's report plays the music on; with Sound off the music is not restarted", async () => {
  const menu = fakeMenu();
  const { sound } = openSound(menu);
  sound.startMusic();
  sound.music.stop();                 // stopped part-way, as by unchecking and checking Music
  sound.playSpraySound();
  sound.playCanLostSound();           // cuts the spray off: its report plays the music on
  await tick();
  assert.notEqual(sound.music.source, null);
  menu.soundChecked = false;
  sound.music.stop();
  sound.playSpraySound();             // no effect, no report, no music
  await tick();
  assert.equal(sound.music.source, null);
});

test("unchecking Music stops it; without the players both options stay unchecked", () => {
  const menu = fakeMenu();
  const { sound } = openSound(menu);
  sound.startMusic();
  sound.musicClick();
  assert.equal(menu.musicChecked, false);
  assert.equal(sound.music.source, null);
  sound.unavailable();
  assert.deepEqual([menu.soundChecked, menu.musicChecked], [false, false]);
  sound.soundClick();
  sound.musicClick();
  assert.deepEqual([menu.soundChecked, menu.musicChecked], [false, false]);
});
