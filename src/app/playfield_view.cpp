#include "app/playfield_view.h"

#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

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
  if (!overlay_.isEmpty()) {
    painter.setPen(QColor(255, 255, 0));
    painter.drawText(rect().adjusted(8, 6, -8, -6), Qt::AlignTop | Qt::AlignRight, overlay_);
  }
  if (paused_) DrawPausedCaption(painter, rect());
}

void PlayfieldView::SetOverlay(const QString& text) {
  overlay_ = text;
  update();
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
