// The main window and the score board: Options > Score Board..., the player's choice kept
// with the other settings, and the name last typed into the high-score table as the name
// first offered for the board.

#include <QAction>
#include <QMenu>

#include "desktop/board/board_player.h"
#include "desktop/dialogs/board_choice_dialog.h"
#include "desktop/dialogs/help_window.h"
#include "desktop/dialogs/high_scores_dialog.h"
#include "desktop/window/keyboard_hook.h"
#include "desktop/window/space_form.h"
#include "desktop/window/window_modes.h"
#include "scores/placement.h"

namespace zumbra::app {

BoardChoiceDialog& TSpaceFrm::BoardChoice() {
  if (!board_choice_) board_choice_ = new BoardChoiceDialog(this);
  return *board_choice_;
}

void TSpaceFrm::AddBoardOptionItem(QMenu* options) {
  options->addSeparator()->setObjectName("N3");
  QAction* item = AddMenuItem(options, "BoardChoice", "Score &Board...", kHelpOptionsMenu);
  connect(item, &QAction::triggered, this, [this] { BoardChoiceClick(); });
}

void TSpaceFrm::BoardChoiceClick() {
  const PlayerSettings& settings = modes_->Settings();
  BoardChoiceDialog& dialog = BoardChoice();
  dialog.SetChoice(settings.board, settings.score_name);
  if (dialog.exec() != QDialog::Accepted) return;
  modes_->KeepBoardChoice(dialog.Choice());
  board_.SetChoice(dialog.Choice());
  UpdateBoardItems();
  board_.SendWaiting();
}

void TSpaceFrm::UpdateBoardItems() {}

// Only a name the player confirmed with OK, and one a board would take.
void TSpaceFrm::KeepScoreName() {
  scores::THighScores& dialog = HighScores();
  if (dialog.result() != QDialog::Accepted || dialog.NewScoreLine() == 0) return;
  const std::string name = dialog.Memo1().Lines(dialog.NewScoreLine() - scores::kFirstScoreLine);
  if (IsBoardName(name)) modes_->KeepScoreName(name);
}

}  // namespace zumbra::app
