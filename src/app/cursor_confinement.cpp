/*
 * Holds the cursor inside a rectangle by an X11 pointer grab, and renews the grab after a popup
 * closes. The event filter and the deferred regrab both check confined_, so a Release in between
 * cancels the renewal.
 */
#include "app/cursor_confinement.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "app/x11_pointer_grab.h"

namespace zumbra::app {
namespace {

// At a ratio of 1.5, a width of 301 becomes 451.5 and rounds to 452.
QRect ToNativePixels(const QRect& rect) {
  const QScreen* screen = QGuiApplication::screenAt(rect.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
  return {qRound(rect.x() * ratio), qRound(rect.y() * ratio), qRound(rect.width() * ratio),
          qRound(rect.height() * ratio)};
}

}  // namespace

CursorConfinement::CursorConfinement(QObject* parent)
    : QObject(parent), grab_(X11PointerGrab::ForThisApplication()) {
  if (!grab_) {
    qInfo("zumbra: no cursor confinement on the '%s' platform; the cursor stays free",
          qPrintable(QGuiApplication::platformName()));
  }
  // An open menu takes the pointer grab over and drops it when it closes.
  if (grab_ && qApp) qApp->installEventFilter(this);
}

CursorConfinement::~CursorConfinement() {
  Release();
}

void CursorConfinement::Confine(const QRect& rect) {
  confined_ = true;
  rect_ = rect;
  if (grab_) grab_->Grab(ToNativePixels(rect));
}

void CursorConfinement::Release() {
  if (!confined_) return;
  confined_ = false;
  if (grab_) grab_->Ungrab();
}

bool CursorConfinement::eventFilter(QObject* watched, QEvent* event) {
  if (confined_ && event->type() == QEvent::Hide) {
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->windowType() == Qt::Popup) {
      // Deferred to the event loop because the popup is still closing during its Hide event.
      QTimer::singleShot(0, this, &CursorConfinement::RegrabAfterPopup);
    }
  }
  return QObject::eventFilter(watched, event);
}

void CursorConfinement::RegrabAfterPopup() {
  // grab_ is never null here, as the filter is installed only with a grab. If another popup
  // remains open, its own Hide schedules the next try.
  if (confined_ && !QApplication::activePopupWidget()) grab_->Regrab();
}

}  // namespace zumbra::app
