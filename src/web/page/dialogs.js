// The page's modal boxes: the game-over message, error reports, the About box and help. Each
// returns a promise that settles when the player closes it.
import { CoreFault } from "./core.js";

const $ = (id) => document.getElementById(id);

// The game's texts break lines with CR LF.
const plain = (text) => text.replace(/\r\n/g, "\n");

export function anyDialogOpen() {
  return document.querySelector("dialog[open]") !== null;
}

// The box in front: the last one opened.
function frontDialog() {
  const open = document.querySelectorAll("dialog[open]");
  return open.length > 0 ? open[open.length - 1] : null;
}

const openListeners = [];
// `listener` runs each time a box opens (the page lets go of the cursor hold then).
export function onDialogOpen(listener) {
  openListeners.push(listener);
}

// Every box opens here, so the page hears of each one.
export function openModal(dialog) {
  dialog.showModal();
  for (const listener of openListeners) listener(dialog);
}

// Shows a dialog modally until one of its buttons of class "ok" (or Escape) closes it.
export function showModal(dialog) {
  return new Promise((resolve) => {
    const done = () => {
      dialog.removeEventListener("close", done);
      resolve();
    };
    dialog.addEventListener("close", done);
    openModal(dialog);
    const ok = dialog.querySelector(".ok");
    if (ok) ok.focus();
  });
}

const CONTROLS = "button, input, a[href], textarea, select";

// A click beside a box's controls (on its frame, its text or the backdrop) leaves the focus on
// the box's button, so Enter still presses it: players go on clicking at game over.
function keepFocusInBoxes() {
  document.addEventListener("mousedown", (event) => {
    const front = frontDialog();
    const control = event.target.closest?.(CONTROLS);
    if (front && !(control && front.contains(control))) event.preventDefault();
  }, true);
  document.addEventListener("focusout", (event) => {
    const front = frontDialog();
    if (!front || !front.contains(event.target)) return;
    if (event.relatedTarget && front.contains(event.relatedTarget)) return;
    queueMicrotask(() => {
      if (front.open && !front.contains(document.activeElement)) event.target.focus();
    });
  });
}

// Each box is a modal dialog named by its caption, for assistive technology.
function labelDialogs() {
  for (const dialog of document.querySelectorAll("dialog")) {
    const caption = dialog.querySelector(".caption");
    caption.id = `${dialog.id}Caption`;
    dialog.setAttribute("role", "dialog");
    dialog.setAttribute("aria-modal", "true");
    dialog.setAttribute("aria-labelledby", caption.id);
  }
}

function wireOkButtons() {
  for (const button of document.querySelectorAll("dialog .ok")) {
    button.addEventListener("click", () => button.closest("dialog").close());
  }
}

export function showMessage(text) {
  const box = $("MessageBox");
  box.querySelector(".boxtext").textContent = plain(text);
  return showModal(box);
}

// Errors may come while another box is open; each waits for the one before.
let errorChain = Promise.resolve();
export function showError(text) {
  errorChain = errorChain.then(() => {
    const box = $("ErrorBox");
    box.querySelector(".boxtext").textContent = plain(text);
    return showModal(box);
  });
  return errorChain;
}

// What escaped the page's own code (an event handler, a promise), shown as the window's
// error report. A fault of the core is told once, in its own plain words, however many
// handlers it reaches.
export function reportError(error) {
  if (error instanceof CoreFault) {
    if (error.reported) return errorChain;
    error.reported = true;
  }
  return showError(`${error?.message ?? error}.`);
}

export function showAbout() {
  return showModal($("AboutBox"));
}

// Help topics from the same help file as the window: "@topic <number> <title>" lines, each
// followed by its body in simple HTML; links name other topics by number.
export function parseHelpTopics(text) {
  const topics = new Map();
  let current = null;
  for (const line of text.split(/\r?\n/)) {
    const marker = /^@topic\s+(\S+)\s*(.*)$/.exec(line);
    if (marker) {
      const number = /^\d+$/.test(marker[1]) ? Number(marker[1]) : null;
      current = number === null ? null : { title: marker[2], body: "" };
      if (current) topics.set(number, current);
    } else if (current) {
      current.body += line + "\n";
    }
  }
  return topics;
}

export class Help {
  constructor(url) {
    this.url = url;
    this.topics = null;
  }

  async show(context) {
    if (this.topics === null) {
      const response = await fetch(this.url);
      if (!response.ok) throw new Error(`Cannot open the help file ${this.url}`);
      this.topics = parseHelpTopics(await response.text());
    }
    const box = $("HelpWindow");
    this.render(context);
    if (!box.open) await showModal(box);
  }

  render(context) {
    const topic = this.topics.get(context) || this.topics.get(1);
    const body = $("HelpBody");
    body.innerHTML = `<h3></h3>${topic.body}`;
    body.querySelector("h3").textContent = topic.title;
    for (const link of body.querySelectorAll("a[href]")) {
      const target = Number(link.getAttribute("href"));
      link.addEventListener("click", (event) => {
        event.preventDefault();
        this.render(target);
      });
    }
  }
}

wireOkButtons();
keepFocusInBoxes();
labelDialogs();
