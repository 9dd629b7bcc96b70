// The main window and the score board: Options > Score Board..., the player's choice kept
// with the other settings, the name last typed into the high-score table as the name first
// offered for the board; Game > Score Board and Game > Daily Swarm.

#include <QAction>
#include <QMenu>
#include <QMessageBox>

#include "desktop/board/daily_swarm.h"
#include "desktop/dialogs/board_choice_dialog.h"
#include "desktop/dialogs/help_window.h"
#include "desktop/dialogs/high_scores_dialog.h"
#include "desktop/dialogs/score_board_dialog.h"
#include "desktop/window/keyboard_hook.h"
#include "desktop/window/playfield_view.h"
#include "desktop/window/space_form.h"
#include "desktop/window/window_modes.h"
#include "scores/placement.h"
#include "verify/board_name.h"

namespace zumbra::app {
namespace {
// Why the board's items are greyed out.
const QString kNoBoard =
    QStringLiteral("Fill in a score board's address in Options > Score Board...");
}  // namespace

BoardChoiceDialog& TSpaceFrm::BoardChoice() {
  if (!board_choice_) board_choice_ = new BoardChoiceDialog(this);
  return *board_choice_;
}

ScoreBoardDialog& TSpaceFrm::ScoreBoard() {
  if (!score_board_) {
    score_board_ = new ScoreBoardDialog(
        board_, [this](game::Replay replay) { WatchReplay(std::move(replay)); }, this);
  }
  return *score_board_;
}

void TSpaceFrm::AddBoardGameItems(QMenu* game) {
  game->setToolTipsVisible(true);
  score_board_item_ = AddMenuItem(game, "ScoreBoard", "Score &Board", kHelpGameMenu);
  connect(score_board_item_, &QAction::triggered, this, [this] { ScoreBoardClick(); });
  daily_item_ = AddMenuItem(game, "DailySwarm", "&Daily Swarm", kHelpGameMenu);
  connect(daily_item_, &QAction::triggered, this, [this] { DailySwarmClick(); });
  daily_http_ = new BoardHttp(this);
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

void TSpaceFrm::UpdateBoardItems() {
  const bool board = !board_.Base().isEmpty();
  for (QAction* item : {score_board_item_, daily_item_}) {
    item->setEnabled(board);
    item->setToolTip(board ? QString() : kNoBoard);
  }
  daily_http_->SetBase(board_.Base());
}

void TSpaceFrm::ScoreBoardClick() {
  ScoreBoardDialog& dialog = ScoreBoard();
  dialog.Refresh();
  dialog.exec();
}

// Today's start, from the file once fetched today, else from the board. Whatever the player
// starts while it is on its way (a game, a replay) wins over it.
void TSpaceFrm::DailySwarmClick() {
  const QString base = board_.Base(), today = TodayUtc();
  if (base.isEmpty()) return;
  if (const auto kept = KeptDaily(".", base, today)) {
    StartDaily(*kept);
    return;
  }
  daily_wanted_ = true;
  daily_http_->Send(BoardHttp::Get("/api/v1/daily"), [this, base,
                                                      today](const BoardAnswer& answer) {
    if (!daily_wanted_) return;
    daily_wanted_ = false;
    const auto daily = answer.json ? ReadDaily(*answer.json) : std::nullopt;
    if (answer.status != 200 || !daily || daily->date != today) {
      const QString why = answer.failure.isEmpty() ? "its answer was not today's" : answer.failure;
      QMessageBox box(QMessageBox::Information, "Daily Swarm",
                      "The board did not give today's daily swarm: " + why, QMessageBox::Ok, this);
      box.setTextFormat(Qt::PlainText);
      box.exec();
      return;
    }
    KeepDaily(".", base, *daily);
    StartDaily(*daily);
  });
}

void TSpaceFrm::StartDaily(const DailyStart& daily) {
  daily_wanted_ = false;
  imgSpace_view_->BeforeFrameChanges();
  driver_.NewDailyGame(daily.date.toStdString(), daily.random);
  imgSpace_view_->SetOverlay("Daily");
  board_.SendWaiting();
}

// Only a name the player confirmed with OK, and one a board would take.
void TSpaceFrm::KeepScoreName() {
  scores::THighScores& dialog = HighScores();
  if (dialog.result() != QDialog::Accepted || dialog.NewScoreLine() == 0) return;
  const std::string name = dialog.Memo1().Lines(dialog.NewScoreLine() - scores::kFirstScoreLine);
  if (!verify::NameProblem(name)) modes_->KeepScoreName(name);
}

}  // namespace zumbra::app
