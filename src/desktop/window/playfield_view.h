#pragma once
// imgSpace: shows the playfield surface pixel for pixel and reports the mouse over it.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "game/damage_list.h"

namespace zumbra::gfx {
class Surface;
}

namespace zumbra::app {

class PlayfieldPresenter;

class PlayfieldView : public QWidget {
  Q_OBJECT

 public:
  // on_move gets the x of the event and answers how far to push the cursor back.
  using MoveHandler = std::function<std::int16_t(std::int16_t x)>;
  using PressHandler = std::function<void()>;

  PlayfieldView(const gfx::Surface& surface, QWidget* parent);
  ~PlayfieldView() override;

  void SetMouseHandlers(MoveHandler on_move, PressHandler on_press);
  // Shows the changed playfield rectangles: through the presenter where it can, otherwise by
  // a repaint.
  void MarkChanged(std::span<const game::PlayfieldRect> changed);
  // Where set, frame changes reach the screen through it rather than through painting.
  void SetPresenter(std::unique_ptr<PlayfieldPresenter> presenter);
  PlayfieldPresenter* Presenter() const { return presenter_.get(); }
  // To be called before the game draws into the surface: the screen may still be reading it.
  void BeforeFrameChanges();
  // A word shown over the playfield, such as "Replay" while one is watched; empty for none.
  void SetOverlay(const QString& text);
  const QString& Overlay() const { return overlay_; }
  // Writes "Paused" over the frozen playfield; the game's own frame is left as it is.
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }
  // How many screen pixels, beyond the window's own scale, one playfield pixel takes: the
  // cursor is pushed back by that many per playfield pixel.
  void SetMagnification(int factor) { magnification_ = factor; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // Changes are gathered on a grid of square cells of this many pixels.
  static constexpr int kCell = 8;

  void LayOutOverlay();
  void Show(QRegion region);

  const gfx::Surface& surface_;
  MoveHandler on_move_;
  PressHandler on_press_;
  std::unique_ptr<PlayfieldPresenter> presenter_;
  QString overlay_;
  QRect overlay_rect_;  // where overlay_ is written, empty for none
  std::vector<std::uint8_t> changed_cells_;
  std::vector<QRect> changed_runs_;
  bool paused_ = false;
  int magnification_ = 1;
};

}  // namespace zumbra::app
