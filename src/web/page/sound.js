// The game's two sound effects and its music, with the rules of the Sound and Music options.
// Audio starts only at the player's first gesture, as browsers require; files that cannot be
// fetched or decoded, or audio the browser refuses, leave the game silent with both options
// unchecked, and nothing is reported.
import { MediaPlayer } from "./media_player.js";

const DECODE_RATE = 22050;

async function fetchBytes(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(url);
  return response.arrayBuffer();
}

export class SoundSystem {
  constructor(menu, onAvailability) {
    this.menu = menu;                 // {soundChecked, musicChecked, setChecks(sound, music)}
    this.onAvailability = onAvailability;
    this.available = true;            // until a file or the device fails
    this.spray = new MediaPlayer(() => this.effectReported());
    this.canLost = new MediaPlayer(() => this.effectReported());
    this.music = new MediaPlayer();
    this.context = null;
    this.files = null;
    // The players open at the first gesture, which is often the F2 that starts the first
    // game: its music starts once they are open.
    this.musicAskedBeforeOpen = false;
  }

  // The players' files: the effects with the page, the music after the first frame.
  load(effectUrls, musicUrl) {
    const effects = effectUrls.map((url) => fetchBytes(url));
    const music = fetchBytes(musicUrl);
    this.files = Promise.all([...effects, music]).then((buffers) => this.decode(buffers));
    this.files.catch(() => this.unavailable());
  }

  // Decoding needs no running audio, so it is done before the first gesture.
  async decode(buffers) {
    const decoder = new OfflineAudioContext(1, 1, DECODE_RATE);
    return Promise.all(buffers.map((b) => decoder.decodeAudioData(b)));
  }

  // The first click or key of the player: now audio may start.
  gesture() {
    if (this.context !== null || !this.available || this.files === null) return;
    try {
      this.context = new AudioContext();
    } catch {
      this.unavailable();
      return;
    }
    this.files.then(([spray, canLost, music]) => {
      if (!this.available) return;
      const out = this.context.destination;
      this.spray.open(this.context, out, spray);
      this.canLost.open(this.context, out, canLost);
      this.music.open(this.context, out, music);
      if (this.musicAskedBeforeOpen) this.startMusic();
      this.musicAskedBeforeOpen = false;
    }, () => this.unavailable());
    this.context.resume().catch(() => this.unavailable());
  }

  unavailable() {
    if (!this.available) return;
    this.available = false;
    this.menu.setChecks(false, false);
    this.onAvailability(false);
    for (const player of [this.spray, this.canLost, this.music]) player.close();
  }

  playSpraySound() {
    if (!this.menu.soundChecked) return;
    this.canLost.stop();
    this.spray.rewind();
    this.spray.play();
    this.spray.setNotify(true);
  }

  playCanLostSound() {
    if (!this.menu.soundChecked) return;
    this.spray.stop();
    this.canLost.rewind();
    this.canLost.play();
    this.canLost.setNotify(true);
  }

  startMusic() {
    if (!this.menu.musicChecked) return;
    if (!this.music.isOpen) this.musicAskedBeforeOpen = this.available;
    this.music.rewind();
    this.music.play();
  }

  stopEffectSounds() {
    if (!this.menu.soundChecked) return;
    this.spray.stop();
    this.canLost.stop();
  }

  stopMusic() {
    this.musicAskedBeforeOpen = false;
    if (this.menu.musicChecked) this.music.stop();
  }

  effectReported() {
    if (this.menu.musicChecked) this.music.play();
  }

  soundClick() {
    this.menu.setChecks(!this.menu.soundChecked && this.available, this.menu.musicChecked);
  }

  musicClick() {
    const music = !this.menu.musicChecked && this.available;
    this.menu.setChecks(this.menu.soundChecked, music);
    if (!music && this.available) this.music.stop();
  }

  // A hidden page is silent: its audio is suspended where it is, and goes on from there
  // (the music too, when it was playing) once the page is shown again.
  pageHidden(hidden) {
    if (this.context === null || !this.available) return;
    const change = hidden ? this.context.suspend() : this.context.resume();
    change.catch(() => {});
  }

  // Exit: no report from the closes.
  closeAll() {
    this.spray.setNotify(false);
    this.canLost.setNotify(false);
    for (const player of [this.spray, this.canLost, this.music]) player.close();
    if (this.context) this.context.close().catch(() => {});
  }
}
