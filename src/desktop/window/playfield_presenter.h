#pragma once
// A way to put the playfield's changed pixels on the screen without the toolkit's painting:
// at a zoom, enlarging them in the program and handing every enlarged pixel to the display
// costs many times more than the game itself.

#include <QRegion>

class QWidget;

namespace zumbra::gfx {
class Surface;
}

namespace zumbra::app {

class PlayfieldPresenter {
 public:
  virtual ~PlayfieldPresenter() = default;
  // Whether view's place on the screen can be drawn now: its window is shown, and where it
  // is drawn into a scene, that scene is shown magnified by a whole factor.
  virtual bool CanPresent(const QWidget& view) = 0;
  // Draws the region's pixels of the surface (both in playfield pixels) where view shows
  // them, as large as the window's scale makes them. view is repainted whole when parts of
  // its window come back into sight, as the toolkit then shows what it painted last.
  virtual void Present(const gfx::Surface& surface, const QRegion& region, QWidget& view) = 0;
  // Returns once the screen has taken what was presented, so that the game may draw its next
  // frame into the same pixels.
  virtual void BeforeFrameChanges() = 0;
};

}  // namespace zumbra::app
