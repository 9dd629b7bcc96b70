#pragma once
// Game > Score Board: the board's three tables (all time, this week, today's daily swarm),
// the top 10 of each with the player's own row below when it is not among them, the state of
// the last game sent, a button to the board's page in the desktop's browser, and Watch, which
// fetches the chosen row's replay and hands it to the window to play. Everything the board
// says is shown as plain text; a board that does not answer leaves a line saying so.

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

#include "desktop/board/board_answers.h"
#include "desktop/board/board_http.h"
#include "desktop/board/board_sender.h"
#include "game/replay.h"

class QHBoxLayout;
class QLabel;
class QTabWidget;
class QTableWidget;

namespace zumbra::app {

// The line telling how the last game sent fared.
QString LastGameText(const SentGame& game);

class ScoreBoardDialog : public QDialog {
  Q_OBJECT

 public:
  using Watch = std::function<void(game::Replay replay)>;
  ScoreBoardDialog(BoardSender& sender, Watch watch, QWidget* parent = nullptr);

  // Fetches the three tables afresh and shows the dialog's state; the tables fill in as their
  // answers come.
  void Refresh();
  // The row a table shows, for a test: its replay id, or 0 for none.
  std::int64_t ReplayAt(int board, int row) const;
  int RowCount(int board) const;

 private:
  static constexpr int kBoards = 3;

  QHBoxLayout* BuildButtons();
  void FetchBoard(int board);
  void FetchAround(int board, BoardTable top);
  void ShowTable(int board, const BoardTable& top, const QVector<BoardRow>& own);
  void ShowLastGame();
  void WatchClick();
  void Say(const QString& problem);

  BoardSender& sender_;
  Watch watch_;
  BoardHttp http_;
  int generation_ = 0;  // answers to an earlier Refresh are dropped
  QTabWidget* tabs_;
  std::array<QTableWidget*, kBoards> tables_{};
  QLabel* last_game_;
  QLabel* problem_;
};

}  // namespace zumbra::app
