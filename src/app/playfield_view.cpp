#include "app/playfield_view.h"

#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <limits>
#include <utility>

#include "gfx/surface.h"

namespace zumbra::app {
namespace {

std::int16_t ClampToInt16(int value) {
  return static_cast<std::int16_t>(std::clamp<int>(value, std::numeric_limits<std::int16_t>::min(),
                                                   std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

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

void PlayfieldView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (surface_.Empty()) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  const QImage frame(reinterpret_cast<const uchar*>(surface_.Row(0)), surface_.Width(),
                     surface_.Height(), surface_.Width() * 4, QImage::Format_RGB32);
  painter.drawImage(0, 0, frame);
  if (!overlay_.isEmpty()) {
    painter.setPen(QColor(255, 255, 0));
    painter.drawText(rect().adjusted(8, 6, -8, -6), Qt::AlignTop | Qt::AlignRight, overlay_);
  }
}

void PlayfieldView::SetOverlay(const QString& text) {
  overlay_ = text;
  update();
}

void PlayfieldView::mouseMoveEvent(QMouseEvent* event) {
  if (!on_move_) return;
  const QPoint before = QCursor::pos();
  const std::int16_t push = on_move_(ClampToInt16(event->position().toPoint().x()));
  if (push != 0) QCursor::setPos(before.x() + push, before.y());
}

void PlayfieldView::mousePressEvent(QMouseEvent*) {
  if (on_press_) on_press_();
}

}  // namespace zumbra::app
