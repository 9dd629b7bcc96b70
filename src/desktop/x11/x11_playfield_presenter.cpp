#include "desktop/x11/x11_playfield_presenter.h"

#include <QEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include "desktop/x11/x11_connection.h"
#include "gfx/surface.h"

namespace zumbra::app {
namespace {

// The whole factor a view magnifies its scene by, or 0 where it does more than that.
int WholeMagnification(const QGraphicsView& view) {
  const QTransform t = view.transform();
  const int factor = qRound(t.m11());
  if (t.type() > QTransform::TxScale || factor < 1 || t.m11() != factor || t.m22() != factor) {
    return 0;
  }
  return factor;
}

}  // namespace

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

// In a window the view is drawn at the window's scale. Inside a scene (the full screen
// switched at run time) the one graphics view that shows the scene magnifies it on top of
// that by a whole factor, and the view's place is found through the scene.
std::optional<X11PlayfieldPresenter::Place> X11PlayfieldPresenter::PlaceOf(const QWidget& view) {
  const QWidget* inner = view.window();
  const QWidget* shown = &view;
  QPoint at;  // the view's corner in shown, unscaled
  int factor = 1;
  if (const QGraphicsProxyWidget* proxy = inner->graphicsProxyWidget()) {
    const QList<QGraphicsView*> views =
        proxy->scene() ? proxy->scene()->views() : QList<QGraphicsView*>();
    if (views.size() != 1 || !(factor = WholeMagnification(*views[0]))) return std::nullopt;
    shown = views[0]->viewport();
    at = views[0]->mapFromScene(proxy->mapToScene(QPointF(view.mapTo(inner, QPoint(0, 0)))));
  }
  const QWindow* handle = shown->window()->windowHandle();
  QWidget* host = shown->nativeParentWidget();
  if (!handle || !handle->isExposed() || !host || !view.isVisible() || !shown->isVisible()) {
    return std::nullopt;
  }
  const int scale = std::max(1, qRound(handle->devicePixelRatio()));
  return Place{host, shown->mapTo(host, at) * scale, scale * factor};
}

bool X11PlayfieldPresenter::CanPresent(const QWidget& view) {
  const std::optional<Place> place = PlaceOf(view);
  return place && place->host->internalWinId() != unfit_window_;
}

// Drawn into the nearest native window around the view: a native child window covers its
// part of the main window, and drawing under it would be hidden.
void X11PlayfieldPresenter::Present(const gfx::Surface& surface, const QRegion& region,
                                    QWidget& view) {
  const std::optional<Place> place = PlaceOf(view);
  X11PlayfieldCopy* copy = place ? CopyFor(*place->host, surface) : nullptr;
  if (!copy) {
    view.update(region);  // painted as where there is no presenter, from now on too
    return;
  }
  view_ = &view;
  for (const QRect& rect : region) {
    copy->Upload(surface, rect);
    copy->Draw(rect, place->scale, place->origin);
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
