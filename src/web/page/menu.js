// The menu bar: a title opens its menu, an item runs its command and closes it, check marks
// live on the items. Sound and Music report their marks to the core, which reads them.
const $ = (id) => document.getElementById(id);

export class Menu {
  constructor(run) {
    this.run = run;
    this.onChecks = () => {};
    this.menus = [...document.querySelectorAll("#MainMenu1 .menu")];
    for (const menu of this.menus) {
      menu.querySelector(".menutitle").addEventListener("click", () => this.toggle(menu));
      for (const item of menu.querySelectorAll(".items button")) {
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
  }

  openMenu() { return this.menus.find((m) => m.classList.contains("open")) ?? null; }

  toggle(menu) {
    const opening = !menu.classList.contains("open");
    this.closeAll();
    if (opening) menu.classList.add("open");
  }

  closeAll() { for (const m of this.menus) m.classList.remove("open"); }

  // The help context of the open menu, or of its highlighted item.
  openHelpContext() {
    const menu = this.openMenu();
    if (!menu) return null;
    const item = menu.querySelector(".items button:hover, .items button:focus");
    if (item && item.id === "About") return 1000;
    return Number(menu.dataset.help);
  }

  // Access letters: Alt with a menu's letter opens it; in an open menu an item's letter
  // chooses it, Escape closes it. Returns the action to run, or null for other keys.
  accessKey(event) {
    const letter = event.key.length === 1 ? event.key.toLowerCase() : null;
    const open = this.openMenu();
    if (open && event.key === "Escape") return () => this.closeAll();
    if (letter === null) return null;
    if (event.altKey) {
      const menu = this.menus.find((m) => this.letterOf(m.querySelector(".menutitle")) === letter);
      return menu ? () => this.toggle(menu) : null;
    }
    if (!open) return null;
    const item = [...open.querySelectorAll(".items button")].find((b) => this.letterOf(b) === letter);
    return item ? () => item.click() : null;
  }

  letterOf(element) {
    const u = element.querySelector("u");
    return u ? u.textContent.toLowerCase() : null;
  }

  isChecked(id) { return $(id).classList.contains("checked"); }
  setChecked(id, checked) { $(id).classList.toggle("checked", checked); }

  get soundChecked() { return this.isChecked("Sound"); }
  get musicChecked() { return this.isChecked("Music"); }
  setChecks(sound, music) {
    this.setChecked("Sound", sound);
    this.setChecked("Music", music);
    this.onChecks(sound, music);
  }
}
