#include "desktop/dialogs/high_scores_dialog.h"

#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>

#include "scores/name_line.h"
#include "scores/placement.h"
#include "scores/table_save.h"
#include "support/errors.h"

namespace zumbra::scores {
namespace {

constexpr int kRowTop = 40;
constexpr int kRowStep = 24;
constexpr int kEditStartTop = 16;  // one row above rank 1; each tested row moves it down
constexpr int kNameLeft = 40;
constexpr int kScoreLeft = 264;

QFont DialogFont() {
  QFont font;
  // Arial where it exists, its metric twin otherwise.
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font.setPixelSize(13);
  font.setBold(true);
  return font;
}

QLabel* AddLabel(QWidget* parent, const QString& name, const QString& text, int left, int top) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);  // a name is never markup
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->move(left, top);
  return label;
}

}  // namespace

THighScores::THighScores(QWidget* parent) : QDialog(parent) {
  BuildLayout();
  SetLabelsFromList();
}

void THighScores::BuildLayout() {
  setObjectName(QStringLiteral("HighScores"));
  setWindowTitle(QStringLiteral("High Scores"));
  // Customize: without it the window manager is told to offer minimise and maximise too.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(DialogFont());
  setFixedSize(379, 267);
  move(245, 152);

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setGeometry(8, 16, 361, 201);
  BuildTable(panel);

  connect(AddButton("btnOK", QStringLiteral("OK"), 96), &QPushButton::clicked, this,
          &THighScores::btnOKClick);
  connect(AddButton("btnCancel", QStringLiteral("Cancel"), 192), &QPushButton::clicked, this,
          &THighScores::btnCancelClick);
  connect(AddButton("btnClear", QStringLiteral("Clear"), 288), &QPushButton::clicked, this,
          &THighScores::btnClearClick);
}

// The entry box comes first so that it is first in the tab order.
void THighScores::BuildTable(QFrame* panel) {
  edit1_ = new QLineEdit(panel);
  edit1_->setObjectName(QStringLiteral("Edit1"));
  edit1_->setGeometry(kNameLeft, 8, 209, 24);
  edit1_->hide();

  AddLabel(panel, QStringLiteral("Label7"), QStringLiteral("Score"), kScoreLeft, 8)->adjustSize();
  for (int rank = 1; rank <= kRanks; ++rank) {
    const int top = kRowTop + kRowStep * (rank - 1);
    const QString number = QString::number(rank);
    AddLabel(panel, "Label" + number, number + ".", 16, top)->adjustSize();
    labels_[rank - 1] = AddLabel(panel, "Name" + number, QString(), kNameLeft, top);
    labels_[rank - 1]->resize(209, 17);
    labels_[rank + kRanks - 1] = AddLabel(panel, "Score" + number, QString(), kScoreLeft, top);
    labels_[rank + kRanks - 1]->resize(89, 17);
  }
  edit1_->raise();  // it lies over the name label of the new row
}

// No button is a default: Enter and Escape press nothing.
QPushButton* THighScores::AddButton(const char* name, const QString& caption, int left) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setGeometry(left, 232, 81, 25);
  return button;
}

void THighScores::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void THighScores::ShowTable() {
  ShowModal(nullptr);
}

void THighScores::ShowForNewEntry(const game::World& world) {
  ShowModal(&world);
}

// The preparation runs from inside the modal loop, once per showing, so that an error in it
// is reported over the open dialog like an error in any other of its handlers.
void THighScores::ShowModal(const game::World* world) {
  world_ = world;
  placed_this_showing_ = false;
  load_failed_this_showing_ = false;
  cleared_this_showing_ = false;
  QMetaObject::invokeMethod(this, &THighScores::FormActivate, Qt::QueuedConnection);
  exec();
  world_ = nullptr;
}

bool THighScores::EnteringHighScore() const {
  return world_ != nullptr && world_->EnteringHighScore;
}

void THighScores::FormActivate() {
  if (FileExists(kHighScoreFileName)) {
    load_failed_this_showing_ = true;
    memo1_.LoadFromFile(kHighScoreFileName);
    load_failed_this_showing_ = false;
  }
  SetLabelsFromList();
  edit1_->hide();
  if (!EnteringHighScore()) return;
  PlaceEntry();
  SetLabelsFromList();
}

// The box ends over the name label of the row the score took.
void THighScores::PlaceEntry() {
  edit1_->move(edit1_->x(), kEditStartTop);
  edit1_->clear();
  const std::optional<int> line = PlaceNewScore(memo1_, world_->Score);
  const int rows_tested = (line ? *line : kLastScoreLine) - kFirstScoreLine + 1;
  edit1_->move(edit1_->x(), kEditStartTop + kRowStep * rows_tested);
  if (!line) return;
  new_score_line_ = static_cast<std::int16_t>(*line);
  placed_this_showing_ = true;
  edit1_->show();
  edit1_->setFocus();
}

void THighScores::SetLabelsFromList() {
  for (int i = 0; i < kLabelCount; ++i) SetLabel(i, memo1_.Lines(i));
}

void THighScores::SetLabel(int index, const std::string& bytes) {
  label_bytes_[index] = bytes;
  labels_[index]->setText(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// The labels are the shown table, Clear included. A name is written into the new row only
// when this showing placed a score, so no stored name is ever overwritten by an empty box.
// Unless Clear started a new table, the row goes into the file as another game may have
// saved it since this showing read it.
void THighScores::btnOKClick() {
  if (load_failed_this_showing_ && !cleared_this_showing_) {
    throw EInOutError(std::string(kHighScoreFileName) +
                      " could not be read, so OK keeps it as it is; Clear, then OK, starts a "
                      "new table");
  }
  for (int i = 0; i < kLabelCount; ++i) memo1_.SetLines(i, label_bytes_[i]);
  std::optional<NewRow> row;
  if (EnteringHighScore() && placed_this_showing_) {
    row = NewRow{world_->Score, NameLineFromTyped(edit1_->text().toUtf8().toStdString())};
    memo1_.SetLines(new_score_line_ - kFirstScoreLine, row->name_line);
  }
  memo1_ = SaveTable(kHighScoreFileName, memo1_, row, cleared_this_showing_);
  accept();
}

void THighScores::btnCancelClick() {
  reject();
}

void THighScores::btnClearClick() {
  cleared_this_showing_ = true;
  for (int i = 0; i < kRanks; ++i) SetLabel(i, " ");
  for (int i = kRanks; i < kLabelCount; ++i) SetLabel(i, "0");
}

}  // namespace zumbra::scores
