// Mouse and keys to the game's handlers, as the window delivers them: every key-down goes
// to the keyboard hook first (auto-repeats included, each a key-down of its own); a key-up
// reaches FormKeyUp only while no control holds the focus; the playfield takes moves and
// presses without taking the focus. Under Pointer Lock the page keeps the cursor's x itself,
// so the push back from the playfield's edges works as on the desktop. A finger is touch.js's.
// The lock is let go while a menu or a box is open, so the mouse can reach them, and taken
// again when the player clicks the playfield.
import { WM_KEYDOWN } from "./core.js";

const KEY_CODES = { Space: 32, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40 };

// The virtual-key code of a browser key event.
export function virtualKey(event) {
  if (event.code in KEY_CODES) return KEY_CODES[event.code];
  return event.keyCode & 0xffff;
}

export class Input {
  constructor(core, canvas, scale, afterCall, shortcuts, blocked) {
    this.core = core;
    this.canvas = canvas;
    this.scale = scale;           // () => the playfield's current whole factor
    this.afterCall = afterCall;   // runs the host calls a handler queued
    this.shortcuts = shortcuts;   // key -> action, for the menu shortcuts
    this.blocked = blocked;       // () => a menu or a box is open
    this.taken = new Set();       // keys whose key-down the game took
    this.lockedX = 0;             // the cursor's playfield x while the pointer is locked
    this.captured = null;         // the pointer held by a press on the playfield
    this.byTouch = false;         // the last press anywhere was a finger's: no hold to take
    this.held = false;            // the game holds the cursor (between confine and release)
    this.lettingGo = false;       // the page, not the player, is ending the lock
    window.addEventListener("keydown", (e) => this.keyDown(e), true);
    window.addEventListener("keyup", (e) => this.keyUp(e), true);
    window.addEventListener("pointerdown", (e) => { this.byTouch = e.pointerType === "touch"; }, true);
    const mouse = (handler) => (e) => { if (e.pointerType !== "touch") handler(e); };
    canvas.addEventListener("pointerdown", mouse((e) => this.pointerDown(e)));
    canvas.addEventListener("pointermove", mouse((e) => this.pointerMove(e)));
    canvas.addEventListener("pointerup", (e) => this.pointerUp(e));
    canvas.addEventListener("mousedown", (e) => e.preventDefault());  // keeps the focus where it is
    canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  }

  keyDown(event) {
    const key = virtualKey(event);
    const handled = this.core.appMessage(WM_KEYDOWN, key);
    this.afterCall();
    if (handled) {
      this.taken.add(key);
      event.preventDefault();
      event.stopPropagation();
      return;
    }
    const action = this.shortcuts(event);
    if (action) {
      event.preventDefault();
      event.stopPropagation();
      if (!event.repeat) action();
    }
  }

  keyUp(event) {
    const key = virtualKey(event);
    const focused = document.activeElement;
    if (focused === null || focused === document.body) {
      this.core.keyUp();
      this.afterCall();
    }
    // A key the game took must not press the focused button when it is released.
    if (this.taken.delete(key)) {
      event.preventDefault();
      event.stopPropagation();
    }
  }

  locked() {
    return document.pointerLockElement === this.canvas;
  }

  playfieldX(event) {
    const rect = this.canvas.getBoundingClientRect();
    return Math.floor((event.clientX - rect.left) / this.scale());
  }

  pointerMove(event) {
    if (this.locked()) {
      this.lockedX += event.movementX / this.scale();
      this.moveTo(Math.floor(this.lockedX), true);
    } else {
      this.moveTo(this.playfieldX(event), false);
    }
  }

  // The push back moves the locked cursor, which makes one more move event.
  moveTo(x, canPush) {
    const push = this.core.mouseMove(x);
    this.afterCall();
    if (push !== 0 && canPush) {
      this.lockedX += push;
      this.core.mouseMove(Math.floor(this.lockedX));
      this.afterCall();
    }
  }

  // A press while the hold waits takes the lock back (a capture then would cancel it).
  pointerDown(event) {
    if (this.held && !this.locked() && !this.blocked()) {
      this.requestLock();
    } else if (!this.locked()) {
      this.canvas.setPointerCapture(event.pointerId);
      this.captured = event.pointerId;
      this.lockedX = this.playfieldX(event);
    }
    this.core.mouseDown();
    this.afterCall();
  }

  pointerUp(event) {
    if (this.canvas.hasPointerCapture(event.pointerId)) this.canvas.releasePointerCapture(event.pointerId);
  }

  releaseCapture() {
    if (this.captured !== null && this.canvas.hasPointerCapture(this.captured)) {
      this.canvas.releasePointerCapture(this.captured);
    }
    this.captured = null;
  }

  // The cursor hold: Pointer Lock where the browser grants it, starting where the can is;
  // a game started by a finger takes none, as touch leaves no cursor to stray. With a menu or
  // a box open it waits for the player's next click on the playfield.
  confine() {
    this.held = true;
    if (this.locked() || this.blocked() || this.byTouch) return;
    this.requestLock();
  }

  requestLock() {
    this.lockedX = this.core.canX();
    try {
      const request = this.canvas.requestPointerLock();
      if (request && request.catch) request.catch(() => {});
    } catch { /* not granted: the game plays with a free cursor */ }
  }

  release() {
    this.held = false;
    if (this.locked()) document.exitPointerLock();
  }

  // A menu or a box opened: the lock goes, the hold stays, and the game is not paused.
  letGo() {
    if (!this.locked()) return;
    this.lettingGo = true;
    document.exitPointerLock();
  }

  // A lock asked for before a menu or a box opened may come after it: let go of it then.
  lockTaken() {
    if (this.blocked()) this.letGo();
  }

  // True once for the lock's end that letGo asked for.
  letGoByPage() {
    const byPage = this.lettingGo;
    this.lettingGo = false;
    return byPage;
  }
}
