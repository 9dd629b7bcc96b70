// A media player over Web Audio with the commands the game uses: Play from the current
// position (back to the start when at the end), Stop keeping the position, Rewind, and a
// one-command Notify switch. A command that asks for a report gets exactly one, when it
// completes, is cut off by a later command or is superseded by a later Play.
export class MediaPlayer {
  constructor(onNotify = null) {
    this.onNotify = onNotify;
    this.context = null;
    this.output = null;
    this.buffer = null;
    this.position = 0;       // seconds into the medium while stopped
    this.source = null;      // the sound playing now
    this.startedAt = 0;      // context time at which position 0 of the source would have played
    this.pendingReport = false;
    this.notifyNext = null;  // true/false for the next Open, Close, Play or Stop only
  }

  get isOpen() { return this.buffer !== null && this.context !== null; }

  open(context, output, buffer) {
    this.context = context;
    this.output = output;
    this.buffer = buffer;
    this.position = 0;
    this.wantsReport(false);
  }

  close() {
    this.cutOff();
    if (this.wantsReport(false)) this.report();
    this.buffer = null;
  }

  setNotify(value) { this.notifyNext = value; }

  play() {
    if (!this.isOpen) return;
    const asks = this.wantsReport(true);
    this.cutOff();
    if (this.position >= this.buffer.duration) this.position = 0;
    const source = this.context.createBufferSource();
    source.buffer = this.buffer;
    source.connect(this.output);
    source.onended = () => this.ended(source);
    this.startedAt = this.context.currentTime - this.position;
    source.start(0, this.position);
    this.source = source;
    this.pendingReport = asks;
  }

  stop() {
    if (!this.isOpen) return;
    const asks = this.wantsReport(false);
    this.cutOff();
    if (asks) this.report();
  }

  rewind() {
    if (!this.isOpen) return;
    this.cutOff();
    this.position = 0;
  }

  // Stops the sound playing now where it is; its Play's report, if it asked, arrives.
  cutOff() {
    if (this.source === null) return;
    const source = this.source;
    this.source = null;
    this.position = Math.min(this.context.currentTime - this.startedAt, this.buffer.duration);
    source.onended = null;
    source.stop();
    this.firePending();
  }

  ended(source) {
    if (source !== this.source) return;
    this.source = null;
    this.position = this.buffer.duration;
    this.firePending();
  }

  firePending() {
    if (!this.pendingReport) return;
    this.pendingReport = false;
    this.report();
  }

  wantsReport(byDefault) {
    const asks = this.notifyNext === null ? byDefault : this.notifyNext;
    this.notifyNext = null;
    return asks;
  }

  // Reports arrive later, as messages do, never inside the command that caused them.
  report() {
    if (this.onNotify) setTimeout(() => this.onNotify(this), 0);
  }
}
