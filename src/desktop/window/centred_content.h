#pragma once
// A black area that keeps one widget of fixed size in its middle: the window's content in
// full screen.

#include <QWidget>

namespace zumbra::app {

class CentredContent : public QWidget {
  Q_OBJECT

 public:
  // Takes content over as its one child, at the given size.
  CentredContent(QWidget* content, QSize size);
  // Hands the content back, unparented, and leaves this area empty.
  QWidget* TakeContent();
  QWidget* Content() const { return content_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* content_;
};

}  // namespace zumbra::app
