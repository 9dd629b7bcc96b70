// Fingers on the playfield: a drag moves the can by the finger's own motion, so the finger
// never hides it and can start anywhere; a tap, a touch that hardly moved, sprays when it
// lifts; a second finger can tap while the first drags. The page neither scrolls nor zooms
// under a finger there, and a Pause button is shown for touch screens, which have no F3.
const $ = (id) => document.getElementById(id);
const TAP_SLOP = 10;   // CSS pixels a tap may wander before it is a drag

export class TouchControls {
  constructor(core, canvas, scale, afterCall, pause) {
    this.core = core;
    this.canvas = canvas;
    this.scale = scale;           // () => CSS pixels per game pixel
    this.afterCall = afterCall;   // runs the host calls a handler queued
    this.fingers = new Map();     // pointer id -> { startX, lastX, dragging }
    this.residue = 0;             // the part of a game pixel dragged but not yet moved
    const panel = canvas.parentElement;
    for (const type of ["touchstart", "touchmove"]) {
      panel.addEventListener(type, (e) => e.preventDefault(), { passive: false });
    }
    const touch = (handler) => (e) => { if (e.pointerType === "touch") handler(e); };
    canvas.addEventListener("pointerdown", touch((e) => this.down(e)));
    canvas.addEventListener("pointermove", touch((e) => this.move(e)));
    canvas.addEventListener("pointerup", touch((e) => this.up(e)));
    canvas.addEventListener("pointercancel", touch((e) => this.fingers.delete(e.pointerId)));
    window.addEventListener("pointerdown", touch(() => document.body.classList.add("touch")), true);
    $("TouchPause").addEventListener("click", pause);
  }

  down(event) {
    this.canvas.setPointerCapture(event.pointerId);
    this.fingers.set(event.pointerId, { startX: event.clientX, lastX: event.clientX, dragging: false });
  }

  move(event) {
    const finger = this.fingers.get(event.pointerId);
    if (!finger) return;
    if (!finger.dragging && Math.abs(event.clientX - finger.startX) < TAP_SLOP) return;
    finger.dragging = true;
    this.residue += (event.clientX - finger.lastX) / this.scale();
    finger.lastX = event.clientX;
    const step = Math.trunc(this.residue);
    if (step === 0) return;
    this.residue -= step;
    // From where the can is now, so a drag past the edge leaves no dead stretch coming back.
    this.core.mouseMove(this.core.canX() + step);
    this.afterCall();
  }

  up(event) {
    const finger = this.fingers.get(event.pointerId);
    this.fingers.delete(event.pointerId);
    if (!finger || finger.dragging) return;
    this.core.mouseDown();
    this.afterCall();
  }
}
