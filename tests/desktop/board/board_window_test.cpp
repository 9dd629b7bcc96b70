// The window sends only the games its player played, once they opted in, and the board's
// moods never reach the game: a slow, broken or garbage-answering board leaves every tick on
// time, and the opt-in dialog takes only an address and a name a board can use, refusing a
// name in the board's own words.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStringDecoder>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

#include "board_window_play.h"
#include "desktop/board/board_player.h"
#include "desktop/board/daily_swarm.h"
#include "desktop/board/outbox.h"
#include "desktop/dialogs/board_choice_dialog.h"
#include "desktop/dialogs/error_dialog.h"
#include "desktop/dialogs/score_board_dialog.h"
#include "desktop/window/application.h"
#include "desktop/window/playfield_view.h"
#include "desktop/window/window_modes.h"
#include "fake_board.h"
#include "game/world_check.h"
#include "private_desktop.h"
#include "support/board_names.h"
#include "window_fixture.h"

using namespace zumbra::app::testing;
using zumbra::app::BoardChoice;
using zumbra::app::SentGame;

namespace {

// The gaps between the window's own timer ticks over `ticks` of them, in milliseconds, sorted.
std::vector<qint64> TickGaps(Windows& windows, int ticks) {
  std::vector<qint64> gaps;
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0;
  auto connection = QObject::connect(&windows.space_frm->Timer1(), &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    if (last > 0) gaps.push_back(now - last);
    last = now;
  });
  const bool all =
      QTest::qWaitFor([&] { return static_cast<int>(gaps.size()) >= ticks; }, ticks * 400);
  QObject::disconnect(connection);
  if (!all) return {};
  std::sort(gaps.begin(), gaps.end());
  return gaps;
}

qint64 Percentile(const std::vector<qint64>& sorted, int percent) {
  return sorted.empty() ? 0 : sorted[(sorted.size() - 1) * percent / 100];
}

void ScreenshotIfAsked(QWidget* window, const char* name) {
  const QByteArray folder = qgetenv("ZUMBRA_SCREENSHOTS");
  if (folder.isEmpty() || !window->screen()) return;
  if (!QTest::qWaitForWindowExposed(window)) return;
  QTest::qWait(300);  // the window manager's frame
  window->screen()->grabWindow(0).save(QString("%1/%2.png").arg(folder.constData(), name));
}

// Stands in for the desktop's browser.
class Browser : public QObject {
  Q_OBJECT

 public slots:
  void Open(const QUrl& url) { opened << url.toString(); }

 public:
  QStringList opened;
};

}  // namespace

class BoardWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(data_.isValid());
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
  }

  void theOptInDialogKeepsAUsableChoiceWithTheOtherSettings() {
    Windows windows;
    QVERIFY(windows.active);
    windows.space_frm->Modes().KeepScoreName("Queen Bee");
    QString shown_name, shown_address, problem;
    auto answer = WhenModalOpens([&](QWidget* modal) {
      auto* dialog = qobject_cast<zumbra::app::BoardChoiceDialog*>(modal);
      if (!dialog) return true;
      ScreenshotIfAsked(dialog, "board_choice");
      shown_name = dialog->findChild<QLineEdit*>("BoardName")->text();
      shown_address = dialog->findChild<QLineEdit*>("BoardAddress")->text();
      dialog->findChild<QLineEdit*>("BoardAddress")->setText("ftp://nowhere");
      dialog->findChild<QCheckBox*>("SendGames")->setChecked(true);
      dialog->accept();
      problem = dialog->findChild<QLabel*>("BoardProblem")->text();
      dialog->findChild<QLineEdit*>("BoardAddress")->setText("http://127.0.0.1:9");
      dialog->findChild<QLineEdit*>("BoardName")->setText("  Queen Bee ");
      dialog->accept();
      return false;
    });
    windows.space_frm->findChild<QAction*>("BoardChoice")->trigger();
    QCOMPARE(shown_name, QString("Queen Bee"));
    QCOMPARE(shown_address, QString());
    QCOMPARE(problem, QString("The address is not a web address (http://host:port)."));
    const BoardChoice kept = zumbra::app::LoadPlayerSettings().board;
    QCOMPARE(kept, (BoardChoice{"http://127.0.0.1:9", "Queen Bee", true}));
    QVERIFY(windows.space_frm->Board().Enabled());
    QCOMPARE(zumbra::app::LoadPlayerSettings().score_name, std::string("Queen Bee"));
  }

  // Every name of the shared table a player could type: the dialog refuses it, in the box and
  // in the board's own words, exactly when the board would.
  void theOptInDialogRefusesANameAsTheBoardWould_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("problem");
    for (const auto& c : zumbra::testing::ReadBoardNames(ZUMBRA_BOARD_NAMES)) {
      if (!c.typeable) continue;
      QString problem = QString::fromStdString(c.refusal);
      if (!problem.isEmpty()) problem = problem.left(1).toUpper() + problem.mid(1) + ".";
      // As typed: a byte order mark at the front is a character, not one to drop.
      QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
      QTest::newRow(c.what.c_str()) << QString(utf8(QByteArray::fromStdString(c.name))) << problem;
    }
  }

  void theOptInDialogRefusesANameAsTheBoardWould() {
    QFETCH(QString, name);
    QFETCH(QString, problem);
    zumbra::app::BoardChoiceDialog dialog;
    dialog.SetChoice({"http://127.0.0.1:9", "", true}, "");
    dialog.findChild<QLineEdit*>("BoardName")->setText(name);
    dialog.accept();
    QCOMPARE(dialog.findChild<QLabel*>("BoardProblem")->text(), problem);
    QCOMPARE(dialog.result(), problem.isEmpty() ? QDialog::Accepted : QDialog::Rejected);
  }

  // The spaces typed round a name go, as on the page: spaces alone are no name. Any other
  // character stays to be judged, so the board's rule decides it.
  void theOptInDialogDropsTheSpacesRoundAName() {
    zumbra::app::BoardChoiceDialog dialog;
    dialog.SetChoice({"http://127.0.0.1:9", "", true}, "");
    dialog.findChild<QLineEdit*>("BoardName")->setText("   ");
    dialog.accept();
    QCOMPARE(dialog.findChild<QLabel*>("BoardProblem")->text(),
             QString("A name needs at least one character."));
    QCOMPARE(dialog.result(), QDialog::Rejected);
  }

  void aPlayedGameReachesTheBoardWithTheScoreShown() {
    FakeBoard board;
    Windows windows(ZUMBRA_HELP_FILE, {}, OptedIn({board.Address(), "Player One", true}));
    QVERIFY(windows.active);
    const int shown = PlayScripted(windows, 200);
    QVERIFY(shown > 0);
    QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
    windows.space_frm->Timer1().stop();
    auto& sender = windows.space_frm->Board();
    QTRY_COMPARE_WITH_TIMEOUT(sender.LastGame().state, SentGame::State::Judged, 15000);
    QCOMPARE(sender.LastGame().answer.score, shown);
    QCOMPARE(zumbra::app::Outbox().Waiting().size(), std::size_t{0});

    // The board lists it; its row is watched in the window and reaches the same score.
    Browser browser;
    QDesktopServices::setUrlHandler("http", &browser, "Open");
    QString name, last_game;
    auto watch_row = WhenModalOpens([&](QWidget* modal) {
      auto* dialog = qobject_cast<zumbra::app::ScoreBoardDialog*>(modal);
      if (!dialog) return true;
      if (!QTest::qWaitFor([&] { return dialog->RowCount(0) > 0; }, 10000)) return false;
      ScreenshotIfAsked(dialog, "score_board");
      auto* table = dialog->findChild<QTableWidget*>("Board_all-time");
      name = table->item(0, 1)->text();
      last_game = dialog->findChild<QLabel*>("LastGame")->text();
      QTest::mouseClick(dialog->findChild<QPushButton*>("BoardPage"), Qt::LeftButton);
      // The top row is chosen already.
      QTest::mouseClick(dialog->findChild<QPushButton*>("WatchRow"), Qt::LeftButton);
      return false;
    });
    windows.find<QAction>("ScoreBoard")->trigger();
    QDesktopServices::unsetUrlHandler("http");
    QCOMPARE(browser.opened, QStringList{QString::fromStdString(board.Address()) + "/board"});
    QCOMPARE(name, QString("Player One"));
    QCOMPARE(last_game,
             QString("Last game: accepted with %1 points (all time #1, this week #1).").arg(shown));
    QVERIFY(windows.space_frm->Driver().Watching());
    QCOMPARE(windows.find<zumbra::app::PlayfieldView>("imgSpace")->Overlay(), QString("Replay"));
    windows.space_frm->Timer1().stop();
    auto close_modals = WhenModalOpens([](QWidget* modal) {
      modal->close();
      return true;
    });
    while (windows.space_frm->Driver().Watching()) windows.space_frm->Driver().Tick();
    QCOMPARE(windows.space_frm->Driver().Verdict().outcome,
             zumbra::game::WatchVerdict::Outcome::Matched);
    QCOMPARE(windows.space_frm->Driver().WatchedWorld().Score, shown);
    QCOMPARE(board.Count("POST /api/v1/submissions"), 1);
  }

  void theDailySwarmStartsFromTheBoardsDayAndThenPlaysOffline() {
    ClearOfMidnight();  // the stand-in's day is the one it started in
    auto board = std::make_unique<FakeBoard>();
    const std::string address = board->Address();
    Windows windows(ZUMBRA_HELP_FILE, {}, OptedIn({address, "Player One", true}));
    QVERIFY(windows.active);
    auto* item = windows.find<QAction>("DailySwarm");
    QVERIFY(item->isEnabled());
    item->trigger();
    auto* view = windows.find<zumbra::app::PlayfieldView>("imgSpace");
    QTRY_COMPARE(view->Overlay(), QString("Daily"));
    QVERIFY(windows.world().GameRunning);
    windows.space_frm->Timer1().stop();
    ScreenshotIfAsked(windows.space_frm.get(), "daily");
    const auto kept =
        zumbra::app::KeptDaily(".", QString::fromStdString(address), zumbra::app::TodayUtc());
    QVERIFY(kept);
    QCOMPARE(kept->random.state, 0x0123456789abcdefULL);
    windows.space_frm->Timer1().stop();
    const auto first = zumbra::game::WorldCheck(windows.world());

    board.reset();  // offline: the day's start is kept
    QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
    QVERIFY(view->Overlay().isEmpty());
    item->trigger();
    QCOMPARE(view->Overlay(), QString("Daily"));
    QCOMPARE(zumbra::game::WorldCheck(windows.world()), first);
  }

  void withoutABoardTheBoardsItemsAreGreyedAndSayWhy() {
    Windows windows;
    QVERIFY(windows.active);
    for (const char* name : {"DailySwarm", "ScoreBoard"}) {
      auto* item = windows.find<QAction>(name);
      QVERIFY2(!item->isEnabled(), name);
      QCOMPARE(item->toolTip(),
               QString("Fill in a score board's address in Options > Score Board..."));
    }
  }

  void nothingIsSentWhileSendingIsOff() {
    FakeBoard board;
    {
      Windows windows(ZUMBRA_HELP_FILE, {}, OptedIn({board.Address(), "Player One", false}));
      QVERIFY(windows.active);
      PlayScripted(windows, 30);
      QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
      QVERIFY(zumbra::app::Outbox().Waiting().empty());
    }  // closing ends the second game too
    QTest::qWait(300);
    QCOMPARE(board.Requests().join(", "), QString());
  }

  void aWatchedGameIsNeverSent() {
    FakeBoard board;
    Windows windows(ZUMBRA_HELP_FILE, {}, OptedIn({board.Address(), "Player One", true}));
    QVERIFY(windows.active);
    auto close_modals = WhenModalOpens([](QWidget* modal) {
      modal->close();
      return true;
    });
    windows.space_frm->WatchReplayFile(ZUMBRA_GOLDEN_REPLAY);
    windows.space_frm->Timer1().stop();
    while (windows.space_frm->Driver().Watching()) windows.space_frm->Driver().Tick();
    QVERIFY(!windows.world().GameRunning);
    QTest::qWait(500);
    QCOMPARE(board.Requests().join(", "), QString());
    QVERIFY(zumbra::app::Outbox().Waiting().empty());
  }

  void exitGivesASlowBoardAMomentAndKeepsTheGame() {
    FakeBoard board("slow");
    QTemporaryDir folder;
    auto windows = std::make_unique<Windows>(ZUMBRA_HELP_FILE, folder.path(),
                                             OptedIn({board.Address(), "Player One", true}));
    QVERIFY(windows->active);
    PlayScripted(*windows, 20);
    QElapsedTimer clock;
    clock.start();
    windows.reset();  // Exit with the game running
    // Generous: the window waits 2 s at most; the board would keep it 10 s.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(zumbra::app::Outbox((folder.path() + "/outbox").toStdString()).Waiting().size(),
             std::size_t{1});
  }

  void theGameEndedByExitReachesABoardThatAnswers() {
    FakeBoard board;
    {
      Windows windows(ZUMBRA_HELP_FILE, {}, OptedIn({board.Address(), "Player One", true}));
      QVERIFY(windows.active);
      PlayScripted(windows, 20);
    }  // Exit with the game running
    QCOMPARE(board.Count("POST /api/v1/submissions"), 1);
  }

  // The ticks of a game played while the board is slow, broken or answering garbage, compared
  // with those of a game without a board: the same, within generous bounds.
  void theBoardsMoodNeverDelaysATick() {
    const std::vector<qint64> alone = GapsWhileSending("");
    QVERIFY(!alone.empty());
    for (const char* mood : {"slow", "garbage", "error"}) {
      const std::vector<qint64> gaps = GapsWhileSending(mood);
      QVERIFY2(gaps.size() == alone.size(), mood);
      const qint64 median = Percentile(gaps, 50), high = Percentile(gaps, 95);
      QVERIFY2(std::abs(median - Percentile(alone, 50)) <= 30,
               qPrintable(QString("%1: median %2 ms").arg(mood).arg(median)));
      QVERIFY2(high <= Percentile(alone, 95) + 80,
               qPrintable(QString("%1: 95th percentile %2 ms").arg(mood).arg(high)));
      // A single tick held up by a board that is waited for shows only here.
      QVERIFY2(gaps.back() <= alone.back() + 250,
               qPrintable(QString("%1: longest gap %2 ms").arg(mood).arg(gaps.back())));
    }
  }

 private:
  // A game ended, sent as the next begins, with 20 more waiting: the next game's tick gaps.
  // The player is known already, so the replays themselves go to the board.
  std::vector<qint64> GapsWhileSending(const char* mood) {
    std::unique_ptr<FakeBoard> board;
    BoardChoice choice{"", "Player One", true};
    if (*mood != '\0') {
      board = std::make_unique<FakeBoard>(mood);
      choice.address = board->Address();
      const std::filesystem::path folder = zumbra::app::BoardPlayerFolder();
      zumbra::app::BoardPlayers players = zumbra::app::LoadBoardPlayers(folder);
      players[choice.address] = {1, std::string(64, 'a'), choice.name};
      zumbra::app::SaveBoardPlayers(folder, players);
    }
    Windows windows(ZUMBRA_HELP_FILE, {}, [&](const QString& home) {
      OptedIn(choice)(home);
      zumbra::app::Outbox outbox((home + "/outbox").toStdString());
      for (int i = 0; i < 20; ++i)
        outbox.Add("zumbra-replay 2\nend 1 " + std::to_string(i) + " 0\n");
    });
    if (!windows.active) return {};
    PlayScripted(windows, 20);
    QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
    // Beyond the requests' time limit, so that a slow board's ends fall among the ticks.
    return TickGaps(windows, 60);
  }

  QTemporaryDir data_;
};

int main(int argc, char** argv) {
  return RunOnPrivateDesktop<BoardWindowTest>(argc, argv, "BoardWindowTest");
}
#include "board_window_test.moc"
