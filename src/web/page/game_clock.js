// The 100 ms game timer on the page's clock. Ticks are due at fixed times counted from the
// moment the timer was switched on, so the interval never drifts; after a stall at most
// MAX_CATCH_UP late ticks run at once and the rest are dropped; a tick never runs early.
export const TICK_MS = 100;
export const MAX_CATCH_UP = 3;

export class GameClock {
  constructor(onTick, now = () => performance.now(), schedule = (f, ms) => setTimeout(f, ms),
              cancel = (id) => clearTimeout(id)) {
    this.onTick = onTick;
    this.now = now;
    this.schedule = schedule;
    this.cancel = cancel;
    this.enabled = false;
    this.due = 0;
    this.timer = null;
  }

  // Switching on a running timer keeps its interval; switching on a stopped one starts it.
  setEnabled(enabled) {
    if (enabled === this.enabled) return;
    this.enabled = enabled;
    if (enabled) {
      this.due = this.now() + TICK_MS;
      this.arm();
    } else if (this.timer !== null) {
      this.cancel(this.timer);
      this.timer = null;
    }
  }

  arm() {
    this.timer = this.schedule(() => this.run(), Math.max(0, this.due - this.now()));
  }

  run() {
    this.timer = null;
    const now = this.now();
    let ran = 0;
    while (this.enabled && now >= this.due && ran < MAX_CATCH_UP) {
      this.due += TICK_MS;
      ++ran;
      this.onTick();
    }
    if (!this.enabled) return;
    if (now >= this.due) this.due = now + TICK_MS - ((now - this.due) % TICK_MS);
    if (this.timer === null) this.arm();
  }
}
