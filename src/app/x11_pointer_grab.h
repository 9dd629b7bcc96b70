#pragma once
// Holding the X11 pointer inside a screen rectangle: an active pointer grab whose confine_to
// window is an input-only window of our own laid over the rectangle. The X server lifts the
// grab and destroys the window by itself when our connection closes, so a program that dies
// never leaves the pointer held.

#include <QRect>

#include <cstdint>
#include <memory>

namespace zumbra::app {

class X11PointerGrab {
 public:
  // The grab for this application's X connection, or null when it does not run on X11.
  static std::unique_ptr<X11PointerGrab> ForThisApplication();

  X11PointerGrab(const X11PointerGrab&) = delete;
  X11PointerGrab& operator=(const X11PointerGrab&) = delete;
  ~X11PointerGrab();

  // Confines the pointer to rect (native screen pixels); true when the server granted it.
  bool Grab(const QRect& rect);
  // Grabs again over the last rectangle, after someone else's grab of ours replaced it.
  bool Regrab();
  void Ungrab();

 private:
  struct Connection;
  explicit X11PointerGrab(std::unique_ptr<Connection> connection);
  void PlaceConfineWindow(const QRect& rect);

  std::unique_ptr<Connection> connection_;
  std::uint32_t confine_window_ = 0;
  QRect rect_;
};

}  // namespace zumbra::app
