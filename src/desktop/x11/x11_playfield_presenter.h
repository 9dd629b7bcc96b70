#pragma once
// The playfield on X11 without the toolkit's painting: its changes go to the X server at
// the playfield's own size and the server enlarges them into the window (X11PlayfieldCopy).

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

#include "desktop/window/playfield_presenter.h"
#include "desktop/x11/x11_playfield_copy.h"
#include "desktop/x11/x11_shared_pixels.h"

class QWindow;

namespace zumbra::app {

class X11PlayfieldPresenter : public QObject, public PlayfieldPresenter {
  Q_OBJECT

 public:
  // nullptr unless the application runs on X11. The playfield may be drawn in shared, which
  // may be nullptr.
  static std::unique_ptr<X11PlayfieldPresenter> ForThisApplication(
      std::shared_ptr<const X11SharedPixels> shared);
  ~X11PlayfieldPresenter() override;

  bool CanPresent(const QWidget& view) override;
  void Present(const gfx::Surface& surface, const QRegion& region, QWidget& view) override;
  void BeforeFrameChanges() override;
  // The copy in use, once the first change was presented; for tests.
  const X11PlayfieldCopy* Copy() const { return copy_.get(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Where a view's playfield lies on the screen: the native window drawn into, the
  // playfield's corner in it and the screen pixels per playfield pixel.
  struct Place {
    QWidget* host;
    QPoint origin;
    int scale;
  };

  X11PlayfieldPresenter(xcb_connection_t* xcb, std::shared_ptr<const X11SharedPixels> shared);
  // Where view is drawn, unless it is hidden, in an unshown window or in a scene shown other
  // than by one view magnifying it by a whole factor.
  static std::optional<Place> PlaceOf(const QWidget& view);
  // The copy for host's window and the surface, or nullptr where that window cannot take one.
  X11PlayfieldCopy* CopyFor(QWidget& host, const gfx::Surface& surface);
  void WatchExposures(QWindow* window);

  xcb_connection_t* xcb_;
  std::shared_ptr<const X11SharedPixels> shared_;
  std::unique_ptr<X11PlayfieldCopy> copy_;
  bool copy_for_shared_ = false;  // whether copy_ was asked to read the shared pixels
  WId unfit_window_ = 0;        // the last window found unable to take a copy
  QPointer<QWidget> view_;      // repainted when its window is exposed
  QPointer<QWindow> watched_;   // the window whose exposures are watched
};

}  // namespace zumbra::app
