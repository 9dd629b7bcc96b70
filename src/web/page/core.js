// The WebAssembly core behind a small object: the game's handlers, the host calls each one
// queued, and the frame's changed rectangles.
import createZumbraCore from "./zumbra-core.js";

export const HostCall = Object.freeze({
  ShowCanIcons: 1, SetTimerEnabled: 2, SetPauseChecked: 3, StartMusic: 4, PlaySpraySound: 5,
  PlayCanLostSound: 6, StopEffectSounds: 7, StopMusic: 8, ConfineCursor: 9, ReleaseCursor: 10,
  ReleaseCapture: 11, ShowGameOverMessage: 12, CheckHighScore: 13, FocusNewGame: 14, ShowError: 15,
  GameRecorded: 16,
});

export const WM_KEYDOWN = 256;

// A fault inside the core: an abort (its memory exhausted), a trap, or a C++ exception nothing
// caught. The core's state can no longer be trusted, so it is not called again, and the player
// is told in plain words what happened, never with the toolchain's hints.
export class CoreFault extends Error {}

function faultText(reason) {
  if (reason === "OOM") return "The game ran out of memory and has stopped. Reload the page to play again";
  return "The game hit an internal fault and has stopped. Reload the page to play again";
}

export async function loadCore() {
  let abortReason = null;
  let m;
  try {
    m = await createZumbraCore({ onAbort: (what) => { abortReason = String(what); } });
  } catch {
    throw new CoreFault("The game could not be loaded. Reload the page to try again");
  }
  return new Core(m, () => abortReason);
}

class Core {
  constructor(m, abortReason) {
    this.m = m;
    this.FS = m.FS;
    this.fault = null;
    this.onFault = () => {};
    this.api = this.guardedExports(abortReason);
    this.width = this.api._zb_width();
    this.height = this.api._zb_height();
  }

  // Every export is called through one guard; after a fault each call throws that same fault.
  guardedExports(abortReason) {
    const api = {};
    for (const name of Object.keys(this.m)) {
      if (!name.startsWith("_zb_") && name !== "_malloc" && name !== "_free") continue;
      api[name] = (...args) => {
        if (this.fault) throw this.fault;
        try {
          return this.m[name](...args);
        } catch (error) {
          this.fault = new CoreFault(faultText(abortReason()), { cause: error });
          this.onFault(this.fault);
          throw this.fault;
        }
      };
    }
    return api;
  }

  // The largest files the core takes; bigger ones are refused before they are copied in.
  maxReplayBytes() { return this.api._zb_max_replay_bytes(); }
  maxTableBytes() { return this.api._zb_max_table_bytes(); }

  start(seedHigh, seedLow) { this.api._zb_start(seedHigh >>> 0, seedLow >>> 0); }
  newGame() { this.api._zb_new_game(); }
  tick() { this.api._zb_tick(); }
  appMessage(message, key) { return this.api._zb_app_message(message, key) !== 0; }
  keyUp() { this.api._zb_key_up(); }
  mouseMove(x) { return this.api._zb_mouse_move(x); }
  mouseDown() { this.api._zb_mouse_down(); }
  pauseClick() { this.api._zb_pause_click(); }
  setChecks(sound, music) { this.api._zb_set_checks(sound ? 1 : 0, music ? 1 : 0); }
  setSoundAvailable(available) { this.api._zb_set_sound_available(available ? 1 : 0); }
  timerEnabled() { return this.api._zb_timer_enabled() !== 0; }

  score() { return this.api._zb_score(); }
  gameRunning() { return this.api._zb_game_running() !== 0; }
  canX() { return this.api._zb_can_x(); }
  ticks() { return this.api._zb_ticks_since_new_game(); }
  activeBees() { return this.api._zb_active_bees(); }
  shotsInFlight() { return this.api._zb_shots_in_flight(); }
  scoreCaption() { return this.m.UTF8ToString(this.api._zb_score_caption()); }

  // The calls queued since the last take, each {call, argument, text}.
  takeCalls() {
    const count = this.api._zb_call_count();
    const words = new Int32Array(this.m.HEAP32.buffer, this.api._zb_calls(), count * 2);
    const calls = [];
    for (let i = 0; i < count; ++i) {
      const call = words[2 * i];
      const entry = { call, argument: words[2 * i + 1] };
      if (call === HostCall.ShowGameOverMessage) entry.text = this.m.UTF8ToString(this.api._zb_message_text());
      if (call === HostCall.ShowError) entry.text = this.m.UTF8ToString(this.api._zb_error_text());
      calls.push(entry);
    }
    this.api._zb_clear_calls();
    return calls;
  }

  // Paints the rectangles repainted since the last call onto a 2D context at 1x.
  presentTo(context) {
    const count = this.api._zb_take_changes();
    if (count === 0) return;
    const bytes = new Uint8ClampedArray(this.m.HEAPU8.buffer, this.api._zb_pixels(), this.width * this.height * 4);
    const image = new ImageData(bytes, this.width, this.height);
    if (count < 0) {
      context.putImageData(image, 0, 0);
    } else {
      const rects = new Int16Array(this.m.HEAP16.buffer, this.api._zb_changed_rects(), count * 4);
      for (let i = 0; i < count; ++i) {
        context.putImageData(image, 0, 0, rects[4 * i], rects[4 * i + 1], rects[4 * i + 2], rects[4 * i + 3]);
      }
    }
    this.api._zb_clear_changes();
  }

  withText(text, use) {
    const length = this.m.lengthBytesUTF8(text) + 1;
    const pointer = this.api._malloc(length);
    try {
      this.m.stringToUTF8(text, pointer, length);
      return use(pointer);
    } finally {
      this.api._free(pointer);
    }
  }

  // Copies a file's bytes into the core for the one call `use`, which returns 1 when it took
  // them. Returns null then, or why they were refused (the caller names the file); a core that
  // cannot grow for them refuses too, and nothing has changed.
  withBytes(bytes, use) {
    const pointer = this.api._malloc(bytes.length + 1);
    if (pointer === 0) return "there is not enough memory to read it.";
    try {
      this.m.HEAPU8.set(bytes, pointer);
      return use(pointer) !== 0 ? null : this.m.UTF8ToString(this.api._zb_refusal_text());
    } finally {
      this.api._free(pointer);
    }
  }

  close() { this.api._zb_close(); }

  // Replays: watching one in place of the player, and the last recorded game's file text.
  // Watch returns null when the replay is being watched, or why it was refused.
  watch(bytes) {
    return this.withBytes(bytes, (p) => this.api._zb_watch(p, bytes.length));
  }
  watching() { return this.api._zb_watching() !== 0; }
  verdict() { return { outcome: this.api._zb_verdict(), tick: this.api._zb_verdict_tick() }; }
  // A game from a daily start: its date (YYYY-MM-DD) and the generator's two words as 16 hex
  // digits each.
  newDailyGame(date, state, increment) {
    const words = (hex) => [parseInt(hex.slice(0, 8), 16) >>> 0, parseInt(hex.slice(8), 16) >>> 0];
    this.withText(date, (p) => this.api._zb_new_daily_game(p, ...words(state), ...words(increment)));
  }
  dailyGame() { return this.api._zb_daily_game() !== 0; }
  lastReplay() { return this.m.UTF8ToString(this.api._zb_last_replay(), this.api._zb_last_replay_length()); }

  // The high-score dialog's side in the core.
  scoresPrepare(entering) { return this.api._zb_scores_prepare(entering ? 1 : 0); }
  scoresLabel(i) { return this.m.UTF8ToString(this.api._zb_scores_label(i)); }
  scoresClear() { this.api._zb_scores_clear(); }
  scoresOk(entering, name) { return this.withText(name, (p) => this.api._zb_scores_ok(entering ? 1 : 0, p)) !== 0; }
  // Returns null when the bytes became the table, or why they were refused.
  scoresImport(bytes) {
    return this.withBytes(bytes, (p) => this.api._zb_scores_import(p, bytes.length));
  }
}
