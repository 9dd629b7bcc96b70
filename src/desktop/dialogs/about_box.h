#pragma once
// The About box: the program's icon and name, a quotation with its attribution, a notice and
// a credits line, closed by its OK button.

#include <QDialog>

namespace zumbra::app {

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  void setVisible(bool visible) override;
};

}  // namespace zumbra::app
