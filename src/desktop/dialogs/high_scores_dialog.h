#pragma once
// The high-score dialog: shows the table, takes the name for a new entry after a game, and
// saves the table only when the player presses OK.

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>

#include "game/world.h"
#include "scores/high_score_list.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QKeyEvent;

namespace zumbra::scores {

class THighScores : public QDialog {
  Q_OBJECT

 public:
  explicit THighScores(QWidget* parent = nullptr);

  // The Game menu's plain view of the table: modal, no new entry.
  void ShowTable();

  // The game-over showing: modal; places world.Score while world.EnteringHighScore is set.
  void ShowForNewEntry(const game::World& world);

  // The dialog's own copy of the table, as the last showing left it.
  const HighScoreList& Memo1() const { return memo1_; }

  // Score line (6 to 11) of the latest placement; 0 before the first.
  std::int16_t NewScoreLine() const { return new_score_line_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  static constexpr int kLabelCount = 12;  // six names, then six scores

  void BuildLayout();
  void BuildTable(QFrame* panel);
  QPushButton* AddButton(const char* name, const QString& caption, int left);
  void ShowModal(const game::World* world);
  void FormActivate();
  void PlaceEntry();
  void SetLabelsFromList();
  void SetLabel(int index, const std::string& bytes);
  bool EnteringHighScore() const;

  void btnOKClick();
  void btnCancelClick();
  void btnClearClick();

  HighScoreList memo1_;
  std::int16_t new_score_line_ = 0;
  bool placed_this_showing_ = false;
  // The file of this showing could not be read: OK may not replace it unless Clear was
  // pressed since, as the player's own choice to start over.
  bool load_failed_this_showing_ = false;
  bool cleared_this_showing_ = false;
  const game::World* world_ = nullptr;  // set only while a game-over showing lasts

  std::array<QLabel*, kLabelCount> labels_{};         // Name1..Name6, Score1..Score6
  std::array<std::string, kLabelCount> label_bytes_;  // exactly what each label shows
  QLineEdit* edit1_ = nullptr;
};

}  // namespace zumbra::scores
