// The page's main window: the core started and activated, the first frame drawn, the menus,
// buttons and can icons, and the host calls each handler queued carried out in order. A call
// that opens a box holds back the calls after it until the box is closed, as the window's
// modal boxes do. A finished game goes to the score board's controls at once, behind no box.
import { BoardControls } from "./board_controls.js";
import { CoreFault, HostCall, loadCore } from "./core.js";
import { anyDialogOpen, Help, onDialogOpen, reportError, showAbout, showError, showMessage } from "./dialogs.js";
import { GameClock } from "./game_clock.js";
import { HighScoresDialog } from "./high_scores.js";
import { Input } from "./input.js";
import { Layout } from "./layout.js";
import { Menu } from "./menu.js";
import { SoundSystem } from "./sound.js";
import { TableStorage } from "./storage.js";
import { TouchControls } from "./touch.js";
import { PageTools } from "./page_tools.js";

const $ = (id) => document.getElementById(id);

function seed() {
  const fixed = new URLSearchParams(location.search).get("seed");
  if (fixed !== null && /^\d+$/.test(fixed)) return [0, Number(fixed) >>> 0];
  const words = new Uint32Array(2);
  crypto.getRandomValues(words);
  return [words[0], words[1]];
}

class Page {
  constructor(core) {
    this.core = core;
    this.canvas = $("imgSpace");
    this.context = this.canvas.getContext("2d");
    this.pending = [];
    this.busy = false;
    this.closed = false;
    core.onFault = () => this.stop();
    this.storage = new TableStorage(core.FS);
    this.menu = new Menu((id) => this.command(id));
    this.sound = new SoundSystem(this.menu, (available) => core.setSoundAvailable(available));
    this.menu.onChecks = (sound, music) => core.setChecks(sound, music);
    this.layout = new Layout(this.canvas);
    this.clock = new GameClock(() => this.tick());
    this.input = new Input(core, this.canvas, () => this.layout.scale, () => this.afterCall(),
                           (event) => this.shortcut(event),
                           () => anyDialogOpen() || this.menu.openMenu() !== null);
    this.menu.onOpen = () => this.input.letGo();
    onDialogOpen(() => this.input.letGo());
    this.touch = new TouchControls(core, this.canvas, () => this.layout.scale, () => this.afterCall(),
                                   () => this.command("Pause"));
    this.highScores = new HighScoresDialog(core, this.storage, () => this.afterCall());
    this.help = new Help("zumbra-help.txt");
    this.tools = new PageTools(this);
    this.board = new BoardControls((daily) => this.dailyGame(daily));
    this.highScores.onNameEntered = (name) => this.board.highScoreName(name);
    $("btnNew").addEventListener("click", () => this.command("New"));
    $("btnExit").addEventListener("click", () => this.command("Exit1"));
    for (const type of ["pointerdown", "keydown"]) {
      window.addEventListener(type, () => this.sound.gesture(), true);
    }
    document.addEventListener("pointerlockchange", () => this.pointerLockChanged());
    document.addEventListener("visibilitychange", () => this.visibilityChanged());
  }

  // The main window's first activation.
  activate() {
    this.storage.restore();
    const [high, low] = seed();
    this.core.start(high, low);
    // The players are taken as open until a file or the audio device fails.
    this.core.setSoundAvailable(this.sound.available);
    this.afterCall();
    $("btnNew").focus();
  }

  tick() {
    this.core.tick();
    this.afterCall();
  }

  // Runs after every call into the core: the frame first, then the queued host calls.
  afterCall() {
    this.core.presentTo(this.context);
    $("pnlScore").textContent = this.core.scoreCaption();
    $("ReplayOverlay").hidden = !this.core.watching();
    $("DailyOverlay").hidden = !this.core.dailyGame();
    this.clock.setEnabled(!this.closed && this.core.timerEnabled());
    this.takeCalls();
    if (!this.busy) this.runPending();
  }

  takeCalls() {
    for (const entry of this.core.takeCalls()) {
      if (entry.call === HostCall.GameRecorded) this.board.gameRecorded(() => this.core.lastReplay());
      else this.pending.push(entry);
    }
  }

  // A game from today's daily start, as New Game starts one from the running generator.
  dailyGame({ date, state, increment }) {
    if (this.closed) return;
    this.core.newDailyGame(date, state, increment);
    this.afterCall();
  }

  async runPending() {
    this.busy = true;
    while (this.pending.length > 0) {
      const { call, argument, text } = this.pending.shift();
      try {
        await this.carryOut(call, argument, text);
      } catch (error) {
        await reportError(error);
      }
    }
    this.busy = false;
  }

  async carryOut(call, argument, text) {
    switch (call) {
      case HostCall.ShowCanIcons:
        for (let i = 1; i <= 5; ++i) $(`Life${i}`).hidden = i > argument;
        $("CanCount").textContent = `${argument} ${argument === 1 ? "can" : "cans"} left`;
        break;
      case HostCall.SetTimerEnabled: break;  // the clock follows the core's own flag
      case HostCall.SetPauseChecked: this.menu.setChecked("Pause", argument !== 0); break;
      case HostCall.StartMusic: this.sound.startMusic(); break;
      case HostCall.PlaySpraySound: this.sound.playSpraySound(); break;
      case HostCall.PlayCanLostSound: this.sound.playCanLostSound(); break;
      case HostCall.StopEffectSounds: this.sound.stopEffectSounds(); break;
      case HostCall.StopMusic: this.sound.stopMusic(); break;
      case HostCall.ConfineCursor: this.input.confine(); break;
      case HostCall.ReleaseCursor: this.input.release(); break;
      case HostCall.ReleaseCapture: this.input.releaseCapture(); break;
      case HostCall.ShowGameOverMessage: await showMessage(text); break;
      case HostCall.CheckHighScore:
        if (argument !== 0) await this.highScores.show(true);
        break;
      case HostCall.FocusNewGame: $("btnNew").focus(); break;
      case HostCall.ShowError: await showError(text); break;
      default: break;
    }
  }

  command(id) {
    if (this.closed) return;
    switch (id) {
      case "New": this.core.newGame(); break;
      case "High": this.highScores.show(false); break;
      case "Pause": this.core.pauseClick(); break;
      case "Exit1": this.formClose(); return;
      case "Sound": this.sound.soundClick(); break;
      case "Music": this.sound.musicClick(); break;
      case "HelpTopics": this.showHelp(1); return;
      case "About": showAbout(); return;
      default: return;
    }
    this.afterCall();
  }

  showHelp(context) {
    this.help.show(context).catch(reportError);
  }

  // The menu shortcuts work while no box is open; F1 over an open menu shows its topic.
  shortcut(event) {
    if (anyDialogOpen()) return null;
    const menuKey = this.menu.accessKey(event);
    if (menuKey) return menuKey;
    if (event.altKey && event.key.toLowerCase() === "n") return () => this.command("New");
    if (event.altKey && event.key.toLowerCase() === "x") return () => this.command("Exit1");
    switch (event.key) {
      case "F1": { const context = this.menu.openHelpContext(); return () => this.showHelp(context ?? 1); }
      case "F2": return () => this.command("New");
      case "F3": return () => this.command("Pause");
      default: return null;
    }
  }

  // Escape, which the browser keeps for itself, ends the hold: the game pauses. A menu or a
  // box the page let go of the lock for does not.
  pointerLockChanged() {
    if (document.pointerLockElement === this.canvas) {
      this.input.lockTaken();
      return;
    }
    if (this.input.letGoByPage()) return;
    if (this.core.timerEnabled() && !this.menu.isChecked("Pause")) this.command("Pause");
  }

  // A hidden page pauses and waits for the player to resume, and is silent until it is back.
  visibilityChanged() {
    this.sound.pageHidden(document.hidden);
    if (document.hidden && this.core.timerEnabled() && !this.menu.isChecked("Pause")) this.command("Pause");
  }

  // Exit: the timer stops, the hold ends, the players close and a closing screen is shown.
  formClose() {
    this.core.close();
    this.takeCalls();
    this.stop();
    $("SpaceFrm").hidden = true;
    $("PageTools").hidden = true;
    $("ClosedScreen").hidden = false;
  }

  // No more ticks, commands, hold or sound: at Exit, and when the core has failed, the last
  // frame staying where it is.
  stop() {
    this.closed = true;
    this.clock.setEnabled(false);
    this.input.release();
    this.sound.closeAll();
  }
}

async function boot() {
  const core = await loadCore();
  const page = new Page(core);
  page.activate();
  window.zumbra = page;  // for the browser tests and the curious
  requestAnimationFrame(() => {
    window.zumbraFirstFrame = performance.now();
    page.sound.load(["zusnd1.wav", "zusnd2.wav"], "flight.ogg");
    page.tools.watchFromQuery();
    page.board.probe();
  });
}

// The page's one handler for what escapes its own code, as the window's error report.
window.addEventListener("error", (event) => {
  if (event.error instanceof CoreFault) reportError(event.error);
  else showError(`${event.message}.`);
});
window.addEventListener("unhandledrejection", (event) => {
  event.preventDefault();
  reportError(event.reason);
});

boot().catch(reportError);
