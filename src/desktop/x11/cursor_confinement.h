#pragma once
// Keeps the mouse cursor inside a screen rectangle while a game is played. On X11 this is a
// fence of pointer barriers that leaves the window's frame, menus and dialogs working; elsewhere
// (Wayland, offscreen) the platform offers no confinement to a client, so the cursor stays free
// and only the state is kept.

#include <QObject>
#include <QRect>

#include <memory>

namespace zumbra::app {

class X11PointerFence;

class CursorConfinement : public QObject {
  Q_OBJECT

 public:
  explicit CursorConfinement(QObject* parent = nullptr);
  ~CursorConfinement() override;

  // Holds the cursor in rect, in device-independent screen coordinates, as it is now; the
  // hold does not follow a window that moves later.
  void Confine(const QRect& rect);
  void Release();
  // Puts a cursor that a warp or an absolute device took outside back at the edge.
  void KeepInside();

  bool Confined() const { return confined_; }
  QRect Rectangle() const { return rect_; }
  // True when the platform really holds the cursor (X11).
  bool Native() const { return fence_ != nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<X11PointerFence> fence_;
  bool confined_ = false;
  QRect rect_;
};

}  // namespace zumbra::app
