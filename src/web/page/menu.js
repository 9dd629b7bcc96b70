// The menu bar: a title opens its menu, an item runs its command and closes it, check marks
// live on the items. Sound and Music report their marks to the core, which reads them. While a
// menu is open its keys are its own, as in the window's menu loop: the arrows move between
// items and menus, Escape closes it.
const $ = (id) => document.getElementById(id);

const CHECK_ITEMS = ["Pause", "Sound", "Music"];

export class Menu {
  constructor(run) {
    this.run = run;
    this.onChecks = () => {};
    this.onOpen = () => {};
    this.returnFocus = null;  // what held the focus before a menu took it
    this.menus = [...document.querySelectorAll("#MainMenu1 .menu")];
    this.describe();
    for (const menu of this.menus) {
      menu.querySelector(".menutitle").addEventListener("click", () => this.toggle(menu));
      for (const item of this.itemsOf(menu)) {
        item.addEventListener("click", () => {
          this.closeAll();
          this.run(item.id);
        });
      }
      menu.addEventListener("mouseenter", () => {
        if (this.openMenu() && this.openMenu() !== menu) this.toggle(menu);
      });
    }
    document.addEventListener("pointerdown", (e) => {
      if (!e.target.closest("#MainMenu1")) this.closeAll();
    });
    // Before the game's keyboard hook, which is registered after the menus.
    window.addEventListener("keydown", (e) => this.menuKey(e), true);
  }

  // Roles and states for assistive technology.
  describe() {
    $("MainMenu1").setAttribute("role", "menubar");
    for (const menu of this.menus) {
      const title = menu.querySelector(".menutitle");
      title.setAttribute("role", "menuitem");
      title.setAttribute("aria-haspopup", "menu");
      title.setAttribute("aria-expanded", "false");
      menu.querySelector(".items").setAttribute("role", "menu");
      for (const item of this.itemsOf(menu)) {
        const checkable = CHECK_ITEMS.includes(item.id);
        item.setAttribute("role", checkable ? "menuitemcheckbox" : "menuitem");
        item.tabIndex = -1;
        if (checkable) item.setAttribute("aria-checked", String(this.isChecked(item.id)));
      }
    }
  }

  itemsOf(menu) { return [...menu.querySelectorAll(".items button")]; }

  openMenu() { return this.menus.find((m) => m.classList.contains("open")) ?? null; }

  toggle(menu) {
    const opening = !menu.classList.contains("open");
    const focused = this.returnFocus ?? document.activeElement;
    this.closeAll();
    if (!opening) return;
    menu.classList.add("open");
    menu.querySelector(".menutitle").setAttribute("aria-expanded", "true");
    this.returnFocus = focused;
    this.itemsOf(menu)[0].focus();
    this.onOpen();
  }

  closeAll() {
    for (const m of this.menus) {
      m.classList.remove("open");
      m.querySelector(".menutitle").setAttribute("aria-expanded", "false");
    }
    const back = this.returnFocus;
    this.returnFocus = null;
    if (back && $("MainMenu1").contains(document.activeElement)) back.focus();
  }

  // Up and Down move within the open menu (wrapping), Left and Right to the next menu,
  // Escape closes it. No other key is taken.
  menuKey(event) {
    const open = this.openMenu();
    if (!open) return;
    const action = {
      ArrowDown: () => this.step(open, 1), ArrowUp: () => this.step(open, -1),
      ArrowRight: () => this.neighbour(open, 1), ArrowLeft: () => this.neighbour(open, -1),
      Escape: () => this.closeAll(),
    }[event.key];
    if (!action) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    action();
  }

  step(menu, by) {
    const items = this.itemsOf(menu);
    const at = items.indexOf(document.activeElement);
    const next = at < 0 ? (by > 0 ? 0 : items.length - 1) : (at + by + items.length) % items.length;
    items[next].focus();
  }

  neighbour(menu, by) {
    const at = this.menus.indexOf(menu);
    this.toggle(this.menus[(at + by + this.menus.length) % this.menus.length]);
  }

  // The help context of the open menu, or of its highlighted item.
  openHelpContext() {
    const menu = this.openMenu();
    if (!menu) return null;
    const item = menu.querySelector(".items button:hover, .items button:focus");
    if (item && item.id === "About") return 1000;
    return Number(menu.dataset.help);
  }

  // Access letters: Alt with a menu's letter opens it; in an open menu an item's letter
  // chooses it. Returns the action to run, or null for other keys.
  accessKey(event) {
    const letter = event.key.length === 1 ? event.key.toLowerCase() : null;
    const open = this.openMenu();
    if (letter === null) return null;
    if (event.altKey) {
      const menu = this.menus.find((m) => this.letterOf(m.querySelector(".menutitle")) === letter);
      return menu ? () => this.toggle(menu) : null;
    }
    if (!open) return null;
    const item = this.itemsOf(open).find((b) => this.letterOf(b) === letter);
    return item ? () => item.click() : null;
  }

  letterOf(element) {
    const u = element.querySelector("u");
    return u ? u.textContent.toLowerCase() : null;
  }

  isChecked(id) { return $(id).classList.contains("checked"); }
  setChecked(id, checked) {
    $(id).classList.toggle("checked", checked);
    if ($(id).hasAttribute("aria-checked")) $(id).setAttribute("aria-checked", String(checked));
  }

  get soundChecked() { return this.isChecked("Sound"); }
  get musicChecked() { return this.isChecked("Music"); }
  setChecks(sound, music) {
    this.setChecked("Sound", sound);
    this.setChecked("Music", music);
    this.onChecks(sound, music);
  }
}
