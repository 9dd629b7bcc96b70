/*
 * Keeps a fixed-size widget in the middle of a black area: a resize moves it, and painting follows
 * its current geometry.
 */
#include "desktop/window/centred_content.h"

#include <QPainter>
#include <QRegion>

namespace zumbra::app {

CentredContent::CentredContent(QWidget* content, QSize size) : content_(content) {
  setObjectName("CentredContent");
  content->setParent(this);
  content->setFixedSize(size);
  content->show();
}

QWidget* CentredContent::TakeContent() {
  QWidget* content = content_;
  // setFixedSize had set both the minimum and the maximum, so both are undone before the next
  // owner can resize the widget.
  content->setMinimumSize(0, 0);
  content->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  content->setParent(nullptr);
  content_ = nullptr;
  return content;
}

void CentredContent::resizeEvent(QResizeEvent*) {
  if (!content_) return;
  // An area 800 wide puts content 640 wide at x = 80.
  content_->move((width() - content_->width()) / 2, (height() - content_->height()) / 2);
}

// Black around the content; under it the window's own colour, as in a window.
void CentredContent::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect inside = content_ ? content_->geometry() : QRect();
  painter.setClipRegion(QRegion(rect()).subtracted(inside));
  painter.fillRect(rect(), Qt::black);
  painter.setClipping(false);
  painter.fillRect(inside, palette().window());
}

}  // namespace zumbra::app
