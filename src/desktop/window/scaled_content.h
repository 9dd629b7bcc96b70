#pragma once
// The window's content drawn at a whole factor larger than the run's own scale, for full
// screen: the widget lives in a graphics scene and the view magnifies it, so nothing is
// rebuilt and a game goes on across the switch. Images are magnified nearest-neighbour, and
// mouse positions reach the widget in its own unscaled pixels.

#include <QGraphicsView>

class QGraphicsProxyWidget;

namespace zumbra::app {

class ScaledContent : public QGraphicsView {
  Q_OBJECT

 public:
  // Takes content over at the given size and shows it factor times as large, in the font and
  // palette of window, which it no longer inherits inside the scene.
  ScaledContent(QWidget* content, QSize size, int factor, const QWidget& window);
  // Hands the content back, unparented and free to take any size.
  QWidget* TakeContent();

 private:
  QGraphicsProxyWidget* proxy_;
};

// The largest whole factor at which content fits into room, at least 1.
int LargestFactorThatFits(QSize content, QSize room);

}  // namespace zumbra::app
