#pragma once
// Holding the X11 pointer inside a screen rectangle: an active pointer grab whose confine_to
// window is an input-only window of our own laid over the rectangle. The X server lifts the
// grab and destroys the window by itself when our connection closes, so a program that dies
// never leaves the pointer held.
//
// The X server (21.1 at least) lifts the confine_to limits of our grab whenever any client asks
// for a pointer grab without a confine_to window, even one it then refuses as AlreadyGrabbed: the
// grab stays ours, but the pointer and every warp may leave the rectangle. Pointer motion outside
// our own windows is therefore asked for in the grab, and seeing the pointer outside the
// rectangle makes us hold it again, which pulls it back in.

#include <QAbstractNativeEventFilter>
#include <QRect>

#include <cstdint>
#include <memory>

namespace zumbra::app {

class X11PointerGrab : public QAbstractNativeEventFilter {
 public:
  // The grab for this application's X connection, or null when it does not run on X11.
  static std::unique_ptr<X11PointerGrab> ForThisApplication();

  X11PointerGrab(const X11PointerGrab&) = delete;
  X11PointerGrab& operator=(const X11PointerGrab&) = delete;
  ~X11PointerGrab() override;

  // Confines the pointer to rect (native screen pixels); true when the server granted it.
  bool Grab(const QRect& rect);
  // Grabs again over the last rectangle, after someone else's grab of ours replaced it.
  bool Regrab();
  void Ungrab();

  // Watches for the pointer seen outside the rectangle while held, and holds it again.
  bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

 private:
  struct Connection;
  explicit X11PointerGrab(std::unique_ptr<Connection> connection);
  void PlaceConfineWindow(const QRect& rect);
  void HoldAgainAtOnce();

  std::unique_ptr<Connection> connection_;
  std::uint32_t confine_window_ = 0;
  QRect rect_;
  bool held_ = false;
};

}  // namespace zumbra::app
