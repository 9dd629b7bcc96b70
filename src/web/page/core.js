// The WebAssembly core behind a small object: the game's handlers, the host calls each one
// queued, and the frame's changed rectangles.
import createZumbraCore from "./zumbra-core.js";

export const HostCall = Object.freeze({
  ShowCanIcons: 1, SetTimerEnabled: 2, SetPauseChecked: 3, StartMusic: 4, PlaySpraySound: 5,
  PlayCanLostSound: 6, StopEffectSounds: 7, StopMusic: 8, ConfineCursor: 9, ReleaseCursor: 10,
  ReleaseCapture: 11, ShowGameOverMessage: 12, CheckHighScore: 13, FocusNewGame: 14, ShowError: 15,
});

export const WM_KEYDOWN = 256;

export async function loadCore() {
  const m = await createZumbraCore();
  return new Core(m);
}

class Core {
  constructor(m) {
    this.m = m;
    this.FS = m.FS;
    this.width = m._zb_width();
    this.height = m._zb_height();
  }

  start(seedHigh, seedLow) { this.m._zb_start(seedHigh >>> 0, seedLow >>> 0); }
  newGame() { this.m._zb_new_game(); }
  tick() { this.m._zb_tick(); }
  appMessage(message, key) { return this.m._zb_app_message(message, key) !== 0; }
  keyUp() { this.m._zb_key_up(); }
  mouseMove(x) { return this.m._zb_mouse_move(x); }
  mouseDown() { this.m._zb_mouse_down(); }
  pauseClick() { this.m._zb_pause_click(); }
  setChecks(sound, music) { this.m._zb_set_checks(sound ? 1 : 0, music ? 1 : 0); }
  setSoundAvailable(available) { this.m._zb_set_sound_available(available ? 1 : 0); }
  timerEnabled() { return this.m._zb_timer_enabled() !== 0; }

  score() { return this.m._zb_score(); }
  gameRunning() { return this.m._zb_game_running() !== 0; }
  canX() { return this.m._zb_can_x(); }
  ticks() { return this.m._zb_ticks_since_new_game(); }
  activeBees() { return this.m._zb_active_bees(); }
  shotsInFlight() { return this.m._zb_shots_in_flight(); }
  scoreCaption() { return this.m.UTF8ToString(this.m._zb_score_caption()); }

  // The calls queued since the last take, each {call, argument, text}.
  takeCalls() {
    const count = this.m._zb_call_count();
    const words = new Int32Array(this.m.HEAP32.buffer, this.m._zb_calls(), count * 2);
    const calls = [];
    for (let i = 0; i < count; ++i) {
      const call = words[2 * i];
      const entry = { call, argument: words[2 * i + 1] };
      if (call === HostCall.ShowGameOverMessage) entry.text = this.m.UTF8ToString(this.m._zb_message_text());
      if (call === HostCall.ShowError) entry.text = this.m.UTF8ToString(this.m._zb_error_text());
      calls.push(entry);
    }
    this.m._zb_clear_calls();
    return calls;
  }

  // Paints the rectangles repainted since the last call onto a 2D context at 1x.
  presentTo(context) {
    const count = this.m._zb_take_changes();
    if (count === 0) return;
    const bytes = new Uint8ClampedArray(this.m.HEAPU8.buffer, this.m._zb_pixels(), this.width * this.height * 4);
    const image = new ImageData(bytes, this.width, this.height);
    if (count < 0) {
      context.putImageData(image, 0, 0);
    } else {
      const rects = new Int16Array(this.m.HEAP16.buffer, this.m._zb_changed_rects(), count * 4);
      for (let i = 0; i < count; ++i) {
        context.putImageData(image, 0, 0, rects[4 * i], rects[4 * i + 1], rects[4 * i + 2], rects[4 * i + 3]);
      }
    }
    this.m._zb_clear_changes();
  }

  withText(text, use) {
    const length = this.m.lengthBytesUTF8(text) + 1;
    const pointer = this.m._malloc(length);
    try {
      this.m.stringToUTF8(text, pointer, length);
      return use(pointer);
    } finally {
      this.m._free(pointer);
    }
  }

  close() { this.m._zb_close(); }

  // Replays: watching one in place of the player, and the last recorded game's file text.
  watch(text, name) {
    return this.withText(text, (p) => this.withText(name, (n) => this.m._zb_watch(p, this.m.lengthBytesUTF8(text), n))) !== 0;
  }
  watching() { return this.m._zb_watching() !== 0; }
  verdict() { return { outcome: this.m._zb_verdict(), tick: this.m._zb_verdict_tick() }; }
  lastReplay() { return this.m.UTF8ToString(this.m._zb_last_replay(), this.m._zb_last_replay_length()); }

  // The high-score dialog's side in the core.
  scoresPrepare(entering) { return this.m._zb_scores_prepare(entering ? 1 : 0); }
  scoresLabel(i) { return this.m.UTF8ToString(this.m._zb_scores_label(i)); }
  scoresClear() { this.m._zb_scores_clear(); }
  scoresOk(entering, name) { return this.withText(name, (p) => this.m._zb_scores_ok(entering ? 1 : 0, p)) !== 0; }
  scoresImport(bytes) {
    const pointer = this.m._malloc(bytes.length + 1);
    try {
      this.m.HEAPU8.set(bytes, pointer);
      return this.m._zb_scores_import(pointer, bytes.length) !== 0;
    } finally {
      this.m._free(pointer);
    }
  }
}
