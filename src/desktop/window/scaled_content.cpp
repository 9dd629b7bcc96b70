#include "desktop/window/scaled_content.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>

#include <algorithm>

namespace zumbra::app {

ScaledContent::ScaledContent(QWidget* content, QSize size, int factor, const QWidget& window) {
  setObjectName("ScaledContent");
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // No smoothing anywhere: every pixel of the content becomes a sharp factor x factor block.
  setRenderHints(QPainter::RenderHints());
  setBackgroundBrush(Qt::black);
  auto* scene = new QGraphicsScene(this);
  scene->setFont(window.font());
  scene->setPalette(window.palette());
  content->setFixedSize(size);
  proxy_ = scene->addWidget(content);
  // The widget comes with its place under the menu bar; in the scene it starts at the corner.
  proxy_->setPos(0, 0);
  scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
  setScene(scene);
  setTransform(QTransform::fromScale(factor, factor));
  setFixedSize(size * factor);
  scene->setFocusItem(proxy_);
}

QWidget* ScaledContent::TakeContent() {
  QWidget* content = proxy_->widget();
  proxy_->setWidget(nullptr);
  content->setMinimumSize(0, 0);
  content->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  return content;
}

int LargestFactorThatFits(QSize content, QSize room) {
  if (content.isEmpty()) return 1;
  return std::max(1, std::min(room.width() / content.width(), room.height() / content.height()));
}

}  // namespace zumbra::app
