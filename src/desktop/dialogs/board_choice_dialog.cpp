#include "desktop/dialogs/board_choice_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cctype>

#include "desktop/board/board_http.h"
#include "verify/board_name.h"

namespace zumbra::app {

BoardChoiceDialog::BoardChoiceDialog(QWidget* parent)
    : QDialog(parent),
      address_(new QLineEdit(this)),
      name_(new QLineEdit(this)),
      send_(new QCheckBox("&Send my games", this)),
      problem_(new QLabel(this)) {
  setObjectName("BoardChoice");
  setWindowTitle("Score Board");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  address_->setObjectName("BoardAddress");
  address_->setPlaceholderText("http://board.example:8080");
  address_->setMaxLength(static_cast<int>(kMaxBoardAddressBytes) / 4);
  // Wide enough for an address with its port, which the fixed-size layout would cut short.
  address_->setMinimumWidth(
      address_->fontMetrics().horizontalAdvance("http://board.example.org:8080") + 16);
  name_->setObjectName("BoardName");
  // QLineEdit counts UTF-16 units: room for 32 characters outside the BMP and more, so a
  // name too long stays in the box to be refused in words rather than cut short unseen.
  name_->setMaxLength(4 * verify::kMaxNameCharacters);
  send_->setObjectName("SendGames");
  problem_->setObjectName("BoardProblem");
  problem_->setTextFormat(Qt::PlainText);
  problem_->setWordWrap(true);
  auto* intro = new QLabel(
      "Your games go to the score board only when you fill in its address and tick the box. "
      "The board plays each game again to check its score.",
      this);
  intro->setWordWrap(true);
  auto* form = new QFormLayout;
  form->addRow("Board &address:", address_);
  form->addRow("&Name on the board:", name_);
  form->addRow(QString(), send_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(form);
  layout->addWidget(problem_);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void BoardChoiceDialog::SetChoice(const BoardChoice& choice, const std::string& default_name) {
  address_->setText(QString::fromStdString(choice.address));
  name_->setText(QString::fromStdString(choice.name.empty() ? default_name : choice.name));
  send_->setChecked(choice.send);
  problem_->clear();
}

// Spaces typed round the name are dropped, as the page drops them, so one player is not two
// rows on the board for a stray space. Only spaces: any other character is the rule's to judge.
BoardChoice BoardChoiceDialog::Choice() const {
  static const QRegularExpression kSpacesRound("^ +| +$");
  return {address_->text().trimmed().toStdString(),
          name_->text().remove(kSpacesRound).toStdString(), send_->isChecked()};
}

// An empty address is always taken: it is how the player stops using a board.
QString BoardChoiceDialog::Problem() const {
  const BoardChoice choice = Choice();
  if (choice.address.empty()) return {};
  if (BoardBase(QString::fromStdString(choice.address)).isEmpty()) {
    return "The address is not a web address (http://host:port).";
  }
  if (choice.address.size() > kMaxBoardAddressBytes) return "The address is too long.";
  if (auto problem = verify::NameProblem(choice.name)) {
    (*problem)[0] = static_cast<char>(std::toupper(static_cast<unsigned char>((*problem)[0])));
    return QString::fromStdString(*problem + ".");
  }
  return {};
}

void BoardChoiceDialog::accept() {
  const QString problem = Problem();
  problem_->setText(problem);
  if (problem.isEmpty()) QDialog::accept();
}

}  // namespace zumbra::app
