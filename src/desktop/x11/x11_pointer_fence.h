#pragma once
// Holding the X11 pointer inside a screen rectangle with four XFixes pointer barriers on its
// edges. Unlike a pointer grab, a fence leaves everything inside working as usual: the window
// manager's frame (close box, caption drag), menus and dialogs all get their clicks. The X
// server removes the barriers by itself when our connection closes, so a program that dies
// never leaves the pointer held.
//
// Barriers stop only relative motion. Warps by other programs (or our own) and absolute devices
// such as tablets go through them; PullBackIfOutside, called at every game tick while the
// fence stands and when the pointer leaves the main window, finds such a pointer and puts it
// back at the nearest edge. Riding on the tick costs no wake-up of its own.

#include <QRect>

#include <array>
#include <cstdint>
#include <memory>

namespace zumbra::app {

class X11PointerFence {
 public:
  // The fence for this application's X connection, or null when it does not run on X11 or the
  // server has no pointer barriers.
  static std::unique_ptr<X11PointerFence> ForThisApplication();

  X11PointerFence(const X11PointerFence&) = delete;
  X11PointerFence& operator=(const X11PointerFence&) = delete;
  ~X11PointerFence();

  // Fences the pointer into rect (native screen pixels) and pulls it in when it is outside.
  void Raise(const QRect& rect);
  void Lower();
  bool Raised() const { return raised_; }
  // One round trip: where is the pointer, and is it inside?
  void PullBackIfOutside();

 private:
  struct Connection;
  explicit X11PointerFence(std::unique_ptr<Connection> connection);

  std::unique_ptr<Connection> connection_;
  std::array<std::uint32_t, 4> barriers_{};
  QRect rect_;
  bool raised_ = false;
};

// The point of rect nearest to `point`: where a pointer found outside is put back.
QPoint NearestPointInside(const QRect& rect, QPoint point);

}  // namespace zumbra::app
