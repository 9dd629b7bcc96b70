#include "desktop/x11/cursor_confinement.h"

#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include "desktop/x11/x11_pointer_fence.h"

namespace zumbra::app {
namespace {

QRect ToNativePixels(const QRect& rect) {
  const QScreen* screen = QGuiApplication::screenAt(rect.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
  return {qRound(rect.x() * ratio), qRound(rect.y() * ratio), qRound(rect.width() * ratio),
          qRound(rect.height() * ratio)};
}

}  // namespace

CursorConfinement::CursorConfinement(QObject* parent)
    : QObject(parent), fence_(X11PointerFence::ForThisApplication()) {
  // A cursor that jumps out over the window leaves it at once; looking then, not only at the
  // next tick, brings it back before the player sees it gone.
  if (fence_ && parent) parent->installEventFilter(this);
  if (!fence_) {
    qInfo("zumbra: no cursor confinement on the '%s' platform; the cursor stays free",
          qPrintable(QGuiApplication::platformName()));
  }
}

CursorConfinement::~CursorConfinement() {
  Release();
}

void CursorConfinement::Confine(const QRect& rect) {
  confined_ = true;
  rect_ = rect;
  if (fence_) fence_->Raise(ToNativePixels(rect));
}

void CursorConfinement::Release() {
  if (!confined_) return;
  confined_ = false;
  if (fence_) fence_->Lower();
}

bool CursorConfinement::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Leave) KeepInside();
  return QObject::eventFilter(watched, event);
}

void CursorConfinement::KeepInside() {
  if (confined_ && fence_) fence_->PullBackIfOutside();
}

}  // namespace zumbra::app
