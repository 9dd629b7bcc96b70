#include "desktop/x11/x11_playfield_presenter.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include "desktop/x11/x11_connection.h"
#include "gfx/surface.h"

namespace zumbra::app {

std::unique_ptr<X11PlayfieldPresenter> X11PlayfieldPresenter::ForThisApplication(
    std::shared_ptr<const X11SharedPixels> shared) {
  xcb_connection_t* xcb = ApplicationXcbConnection();
  if (!xcb) return nullptr;
  return std::unique_ptr<X11PlayfieldPresenter>(new X11PlayfieldPresenter(xcb, std::move(shared)));
}

X11PlayfieldPresenter::X11PlayfieldPresenter(xcb_connection_t* xcb,
                                             std::shared_ptr<const X11SharedPixels> shared)
    : xcb_(xcb), shared_(std::move(shared)) {}

X11PlayfieldPresenter::~X11PlayfieldPresenter() = default;

bool X11PlayfieldPresenter::CanPresent(const QWidget& view) {
  const QWidget* window = view.window();
  const QWindow* handle = window->windowHandle();
  const QWidget* host = view.nativeParentWidget();
  if (!handle || !handle->isExposed() || window->graphicsProxyWidget() || !host ||
      !view.isVisible()) {
    return false;
  }
  return host->internalWinId() != unfit_window_;
}

// Drawn into the nearest native window around the view: a native child window covers its
// part of the main window, and drawing under it would be hidden.
void X11PlayfieldPresenter::Present(const gfx::Surface& surface, const QRegion& region,
                                    QWidget& view) {
  QWidget& host = *view.nativeParentWidget();
  X11PlayfieldCopy* copy = CopyFor(host, surface);
  if (!copy) {
    view.update(region);  // painted as where there is no presenter, from now on too
    return;
  }
  view_ = &view;
  const int scale = std::max(1, qRound(view.window()->windowHandle()->devicePixelRatio()));
  const QPoint origin = view.mapTo(&host, QPoint(0, 0)) * scale;
  for (const QRect& rect : region) {
    copy->Upload(surface, rect);
    copy->Draw(rect, scale, origin);
  }
  copy->Flush();
}

void X11PlayfieldPresenter::BeforeFrameChanges() {
  if (copy_) copy_->WaitUntilShown();
}

X11PlayfieldCopy* X11PlayfieldPresenter::CopyFor(QWidget& host, const gfx::Surface& surface) {
  const auto window = static_cast<xcb_window_t>(host.internalWinId());
  const bool shared = shared_ && shared_->Holds(surface);
  if (copy_ && copy_->Window() == window && copy_->Width() == surface.Width() &&
      copy_->Height() == surface.Height() && copy_for_shared_ == shared) {
    return copy_.get();
  }
  copy_.reset();
  copy_for_shared_ = shared;
  WatchExposures(host.windowHandle());
  copy_ = X11PlayfieldCopy::ForWindow(xcb_, window, surface.Width(), surface.Height(),
                                      shared ? shared_.get() : nullptr);
  if (!copy_) unfit_window_ = host.internalWinId();
  return copy_.get();
}

void X11PlayfieldPresenter::WatchExposures(QWindow* window) {
  if (watched_ == window) return;
  if (watched_) watched_->removeEventFilter(this);
  watched_ = window;
  if (window) window->installEventFilter(this);
}

// The toolkit shows an exposed part from what it painted last, which for the playfield is
// older than what was drawn here since; painting the view anew brings it up to date.
bool X11PlayfieldPresenter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watched_ && event->type() == QEvent::Expose && view_) view_->update();
  return false;
}

}  // namespace zumbra::app
