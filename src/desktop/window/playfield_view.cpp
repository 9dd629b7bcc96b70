#include "desktop/window/playfield_view.h"

#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "desktop/window/playfield_presenter.h"
#include "gfx/surface.h"

namespace zumbra::app {
namespace {

std::int16_t ClampToInt16(int value) {
  return static_cast<std::int16_t>(std::clamp<int>(value, std::numeric_limits<std::int16_t>::min(),
                                                   std::numeric_limits<std::int16_t>::max()));
}

void DrawPausedCaption(QPainter& painter, const QRect& field) {
  QFont font("Arial");
  font.setPixelSize(24);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(field, Qt::AlignCenter, "Paused");
}

}  // namespace

PlayfieldView::~PlayfieldView() = default;

PlayfieldView::PlayfieldView(const gfx::Surface& surface, QWidget* parent)
    : QWidget(parent), surface_(surface) {
  // Every pixel is painted each time, so nothing needs erasing first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setCursor(Qt::SizeHorCursor);
}

void PlayfieldView::SetMouseHandlers(MoveHandler on_move, PressHandler on_press) {
  on_move_ = std::move(on_move);
  on_press_ = std::move(on_press);
}

// Qt's region arithmetic costs more with every overlapping rectangle added, and a full swarm
// brings well over a hundred a tick. Gathered on a grid of cells they become a few runs per
// row of cells: sorted, disjoint and of one height per row, so the region takes them as they are.
void PlayfieldView::MarkChanged(std::span<const game::PlayfieldRect> changed) {
  const int columns = (width() + kCell - 1) / kCell;
  const int rows = (height() + kCell - 1) / kCell;
  changed_cells_.assign(static_cast<std::size_t>(columns) * rows, 0);
  for (const game::PlayfieldRect& r : changed) {
    const QRect area = QRect(r.left, r.top, r.width, r.height).intersected(rect());
    if (area.isEmpty()) continue;
    for (int row = area.top() / kCell; row <= area.bottom() / kCell; ++row) {
      std::uint8_t* cells = changed_cells_.data() + static_cast<std::size_t>(row) * columns;
      std::fill(cells + area.left() / kCell, cells + area.right() / kCell + 1, 1);
    }
  }
  changed_runs_.clear();
  for (int row = 0; row < rows; ++row) {
    const std::uint8_t* cells = changed_cells_.data() + static_cast<std::size_t>(row) * columns;
    for (int column = 0; column < columns;) {
      if (!cells[column]) {
        ++column;
        continue;
      }
      const int first = column;
      while (column < columns && cells[column]) ++column;
      changed_runs_.push_back(
          QRect(first * kCell, row * kCell, (column - first) * kCell, kCell).intersected(rect()));
    }
  }
  if (changed_runs_.empty()) return;
  QRegion region;
  region.setRects(changed_runs_.data(), static_cast<int>(changed_runs_.size()));
  Show(region);
}

void PlayfieldView::SetPresenter(std::unique_ptr<PlayfieldPresenter> presenter) {
  presenter_ = std::move(presenter);
}

void PlayfieldView::BeforeFrameChanges() {
  if (presenter_) presenter_->BeforeFrameChanges();
}

// The presenter draws the frame's changes itself; what lies under a word written over the
// playfield, or under "Paused", is left to the painting that writes it.
void PlayfieldView::Show(QRegion region) {
  if (presenter_ && !paused_ && presenter_->CanPresent(*this)) {
    const QRegion written(overlay_rect_);
    presenter_->Present(surface_, region - written, *this);
    region &= written;
    if (region.isEmpty()) return;
  }
  update(region);
}

// Laying out the text costs more than a tick's changes, so it is done only when it can change.
void PlayfieldView::LayOutOverlay() {
  const QRect inside = rect().adjusted(8, 6, -8, -6);
  overlay_rect_ = overlay_.isEmpty()
                      ? QRect()
                      : fontMetrics().boundingRect(inside, Qt::AlignTop | Qt::AlignRight, overlay_);
}

void PlayfieldView::resizeEvent(QResizeEvent*) {
  LayOutOverlay();
}

void PlayfieldView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::FontChange) return;
  LayOutOverlay();
  update();
}

void PlayfieldView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (surface_.Empty()) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  const QImage frame(reinterpret_cast<const uchar*>(surface_.Row(0)), surface_.Width(),
                     surface_.Height(), surface_.Width() * 4, QImage::Format_RGB32);
  // Only what changed: at a zoom every source pixel becomes a block, so scaling the whole
  // frame for a few small rectangles would cost many times more.
  for (const QRect& changed : event->region()) painter.drawImage(changed, frame, changed);
  if (event->region().intersects(overlay_rect_)) {
    painter.setPen(QColor(255, 255, 0));
    painter.drawText(rect().adjusted(8, 6, -8, -6), Qt::AlignTop | Qt::AlignRight, overlay_);
  }
  if (paused_) DrawPausedCaption(painter, rect());
}

void PlayfieldView::SetOverlay(const QString& text) {
  update(overlay_rect_);
  overlay_ = text;
  LayOutOverlay();
  update(overlay_rect_);
}

void PlayfieldView::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  update();
}

void PlayfieldView::mouseMoveEvent(QMouseEvent* event) {
  if (!on_move_) return;
  const QPoint before = QCursor::pos();
  // A magnified playfield reports fractions of its pixels: every part of one means that pixel.
  const auto x = static_cast<int>(std::floor(event->position().x()));
  const std::int16_t push = on_move_(ClampToInt16(x));
  if (push != 0) QCursor::setPos(before.x() + push * magnification_, before.y());
}

void PlayfieldView::mousePressEvent(QMouseEvent*) {
  if (on_press_) on_press_();
}

}  // namespace zumbra::app
