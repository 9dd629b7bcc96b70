// Registers the service worker that keeps the page playable without a network. A browser
// without service workers, or a page not served from a secure origin, just plays online.
if ("serviceWorker" in navigator) {
  navigator.serviceWorker.register("sw.js");
}
