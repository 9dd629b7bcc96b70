/*
 * Shows the score board's tables in tabs and plays a chosen game. Refresh starts it: for each
 * board FetchBoard asks for the top rows, FetchAround asks for the rows near the player when the
 * sender knows one, and ShowTable fills the tab, all in callbacks that come later and in no fixed
 * order. A generation number ties each of those callbacks to the Refresh that sent it. The replay
 * id travels inside the table cells, from where WatchClick takes it to fetch the game, parse it
 * and pass it to the window's callback.
 */
#include "desktop/dialogs/score_board_dialog.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <sstream>

#include "desktop/board/board_sender.h"

namespace zumbra::app {
namespace {

// One board number indexes this list, kBoardTitles, tables_ and the tabs, so a new board must go
// at the same place in both lists and kBoards must grow with it.
constexpr const char* kBoardNames[] = {"all-time", "week", "daily"};
constexpr const char* kBoardTitles[] = {"All Time", "This Week", "Today's Daily Swarm"};
constexpr int kTop = 10;

// Leaves out a rank of 0: ranks 12, 3 and 0 give " (all time #12, this week #3)". The leading
// space lets LastGameText append the result directly.
QString Ranks(const SubmissionAnswer& answer) {
  QStringList ranks;
  if (answer.rank_all_time > 0) ranks << QString("all time #%1").arg(answer.rank_all_time);
  if (answer.rank_week > 0) ranks << QString("this week #%1").arg(answer.rank_week);
  if (answer.rank_daily > 0) ranks << QString("daily swarm #%1").arg(answer.rank_daily);
  // A game the player's own better one beats stands on no board: say where the better one is.
  if (ranks.isEmpty()) return " (your better game stays on the boards)";
  return " (" + ranks.join(", ") + ")";
}

QTableWidgetItem* Cell(const QString& text, std::int64_t replay) {
  auto* item = new QTableWidgetItem(text);  // a table item shows its text as it is
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  // The cells of a row all carry its replay id, and ReplayAt reads it from column 0. The cast
  // gives QVariant an integer type it has a constructor for.
  item->setData(Qt::UserRole, static_cast<qlonglong>(replay));
  return item;
}

QTableWidget* NewTable(QWidget* parent, int board) {
  auto* table = new QTableWidget(0, 4, parent);
  table->setObjectName(QString("Board_%1").arg(kBoardNames[board]));
  table->setHorizontalHeaderLabels({"Rank", "Name", "Score", "Played (UTC)"});
  table->verticalHeader()->hide();
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  return table;
}

}  // namespace

QString LastGameText(const SentGame& game) {
  switch (game.state) {
    case SentGame::State::None:
      return "No game sent since the program started.";
    case SentGame::State::Waiting:
      return "Last game: waiting to be sent" +
             (game.problem.isEmpty() ? QString(".") : " (" + game.problem + ").");
    case SentGame::State::Sent:
      return "Last game: sent; the board is checking it.";
    case SentGame::State::Judged:
      if (game.answer.status == SubmissionAnswer::Status::Accepted) {
        return QString("Last game: accepted with %1 points").arg(game.answer.score) +
               Ranks(game.answer) + ".";
      }
      // The board's reason may or may not end with a full stop: "too short" and "too short." are
      // both shown with exactly one.
      return "Last game: rejected: " + game.answer.reason +
             (game.answer.reason.endsWith('.') ? "" : ".");
  }
  return {};
}

// Builds empty tables and fetches nothing; that is left to Refresh. The sender is kept by
// reference and must outlive the dialog.
ScoreBoardDialog::ScoreBoardDialog(BoardSender& sender, Watch watch, QWidget* parent)
    : QDialog(parent),
      sender_(sender),
      watch_(std::move(watch)),
      tabs_(new QTabWidget(this)),
      last_game_(new QLabel(this)),
      problem_(new QLabel(this)) {
  setObjectName("ScoreBoard");
  setWindowTitle("Score Board");
  // CustomizeWindowHint turns off the default title bar hints, so just the title and the close
  // button are asked for.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  for (int board = 0; board < kBoards; ++board) {
    tables_[board] = NewTable(tabs_, board);
    tabs_->addTab(tables_[board], kBoardTitles[board]);
    connect(tables_[board], &QTableWidget::cellDoubleClicked, this, [this] { WatchClick(); });
  }
  for (QLabel* label : {last_game_, problem_}) {
    label->setTextFormat(Qt::PlainText);  // the board's reasons are never markup
    label->setWordWrap(true);
  }
  last_game_->setObjectName("LastGame");
  problem_->setObjectName("BoardProblem");
  connect(&sender_, &BoardSender::LastGameChanged, this, [this] { ShowLastGame(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(last_game_);
  layout->addWidget(problem_);
  layout->addLayout(BuildButtons());
  resize(520, 420);
}

QHBoxLayout* ScoreBoardDialog::BuildButtons() {
  auto* watch = new QPushButton("&Watch", this);
  watch->setObjectName("WatchRow");
  connect(watch, &QPushButton::clicked, this, [this] { WatchClick(); });
  auto* page = new QPushButton("Open Board &Page", this);
  page->setObjectName("BoardPage");
  connect(page, &QPushButton::clicked, this,
          [this] { QDesktopServices::openUrl(QUrl(sender_.Base() + "/board")); });
  auto* close = new QPushButton("Close", this);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(watch);
  buttons->addWidget(page);
  buttons->addStretch();
  buttons->addWidget(close);
  return buttons;
}

void ScoreBoardDialog::Refresh() {
  // Raised before the abort, so that a callback run during AbortAll, or an answer that still gets
  // through, finds its number out of date and leaves the tables alone.
  ++generation_;
  http_.AbortAll();
  http_.SetBase(sender_.Base());
  problem_->clear();
  ShowLastGame();
  for (int board = 0; board < kBoards; ++board) {
    // Dropping the rows also clears the current row, which lets ShowTable select the leader again.
    tables_[board]->setRowCount(0);
    FetchBoard(board);
  }
}

void ScoreBoardDialog::Say(const QString& problem) {
  problem_->setText(problem.left(kMaxBoardTextLength));
}

void ScoreBoardDialog::ShowLastGame() {
  last_game_->setText(LastGameText(sender_.LastGame()));
}

void ScoreBoardDialog::FetchBoard(int board) {
  const auto request = BoardHttp::Get(
      QString("/api/v1/boards/%1?offset=0&limit=%2").arg(kBoardNames[board]).arg(kTop));
  http_.Send(request, [this, board, generation = generation_](const BoardAnswer& answer) {
    if (generation != generation_) return;
    const auto table = answer.json ? ReadBoardTable(*answer.json) : std::nullopt;
    // An answer can fail here without a failure text, for example status 200 with a body that is
    // no table; the message then says that instead.
    if (answer.status != 200 || !table) {
      Say("The board could not be read: " +
          (answer.failure.isEmpty() ? QString("its answer was no table") : answer.failure));
      return;
    }
    FetchAround(board, *table);
  });
}

// The player's own row, below the top rows when they do not hold it.
void ScoreBoardDialog::FetchAround(int board, BoardTable top) {
  const std::optional<BoardPlayer> player = sender_.Player();
  if (!player) {
    ShowTable(board, top, {});
    return;
  }
  const auto request = BoardHttp::Get(
      QString("/api/v1/boards/%1/around/%2").arg(kBoardNames[board]).arg(player->id));
  http_.Send(request, [this, board, top, generation = generation_](const BoardAnswer& answer) {
    if (generation != generation_) return;
    const auto around = answer.json ? ReadBoardTable(*answer.json) : std::nullopt;
    QVector<BoardRow> own;
    // If this second request fails, own stays empty and the top rows are still shown, without a
    // message.
    if (answer.status == 200 && around && around->player_rank > 0) {
      // Rows are matched by rank in both answers: a player ranked 12 is appended below ranks 1 to
      // 10, while one ranked 4 is among the top rows already and is not repeated.
      const auto mine = [&](const BoardRow& row) { return row.rank == around->player_rank; };
      const auto row = std::find_if(around->rows.begin(), around->rows.end(), mine);
      if (row != around->rows.end() && std::none_of(top.rows.begin(), top.rows.end(), mine)) {
        own.push_back(*row);
      }
    }
    ShowTable(board, top, own);
  });
}

void ScoreBoardDialog::ShowTable(int board, const BoardTable& top, const QVector<BoardRow>& own) {
  QTableWidget* table = tables_[board];
  // Cuts an answer longer than the one asked for, so the table holds at most kTop rows and the
  // player's own.
  QVector<BoardRow> rows = top.rows.mid(0, kTop);
  rows += own;
  table->setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < rows.size(); ++i) {
    const BoardRow& row = rows[i];
    table->setItem(i, 0, Cell(QString::number(row.rank), row.replay));
    table->setItem(i, 1, Cell(row.name, row.replay));
    table->setItem(i, 2, Cell(QString::number(row.score), row.replay));
    // "2026-12-22T07:58:01Z" is shown as "2026-12-22 07:58".
    table->setItem(i, 3, Cell(row.date.left(16).replace('T', ' '), row.replay));
  }
  table->resizeColumnToContents(0);
  table->resizeColumnToContents(2);
  table->resizeColumnToContents(3);
  // Watch plays the leader's game until the player picks another row.
  if (!rows.isEmpty() && table->currentRow() < 0) table->setCurrentCell(0, 0);
}

int ScoreBoardDialog::RowCount(int board) const {
  return tables_[board]->rowCount();
}

std::int64_t ScoreBoardDialog::ReplayAt(int board, int row) const {
  // item() gives null for a row that does not exist, such as the -1 of a table without a current
  // row, and the id is then 0.
  const QTableWidgetItem* item = tables_[board]->item(row, 0);
  return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

void ScoreBoardDialog::WatchClick() {
  QTableWidget* table = tables_[tabs_->currentIndex()];
  const std::int64_t replay = ReplayAt(tabs_->currentIndex(), table->currentRow());
  if (replay <= 0) {
    Say("Choose a row to watch its game.");
    return;
  }
  const auto request =
      BoardHttp::Get(QString("/api/v1/replays/%1.zrp").arg(replay), kMaxBoardReplayBytes);
  http_.Send(request, [this](const BoardAnswer& answer) {
    if (answer.status != 200) {
      Say("The replay could not be fetched: " + answer.failure);
      return;
    }
    try {
      std::istringstream text(answer.body.toStdString());
      // Parsing comes before accept(), so a damaged replay throws while the dialog is still open
      // and Say has a place to show the reason.
      game::Replay game = game::ReadReplay(text, static_cast<std::uint64_t>(answer.body.size()));
      accept();
      watch_(std::move(game));
    } catch (const std::exception& error) {
      Say(QString("The board's replay is damaged: ") + error.what());
    }
  });
}

}  // namespace zumbra::app
