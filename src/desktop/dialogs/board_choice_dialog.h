#pragma once
// Options > Score Board...: the board's address (empty by default, and nothing is ever sent
// until the player fills it in), the name shown on the board and "Send my games". OK takes
// the choice only when it can be used: a web address with a host and a name a board takes
// (verify/board_name.h); otherwise it says why in the dialog itself, for a name in the board's
// own words.

#include <QDialog>

#include "desktop/files/player_settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace zumbra::app {

class BoardChoiceDialog : public QDialog {
  Q_OBJECT

 public:
  explicit BoardChoiceDialog(QWidget* parent = nullptr);

  // Shows `choice`, with `default_name` in the name box when the choice has none.
  void SetChoice(const BoardChoice& choice, const std::string& default_name);
  // What the boxes hold now.
  BoardChoice Choice() const;
  // Why OK is refused, or empty when it is not.
  QString Problem() const;

  void accept() override;

 private:
  QLineEdit* address_;
  QLineEdit* name_;
  QCheckBox* send_;
  QLabel* problem_;
};

}  // namespace zumbra::app
