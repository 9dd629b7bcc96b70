// Against a real zumbra-board with SQLite: a game played in the window stands on the board
// with the score the window showed, a daily swarm stands on the daily board, and games
// played while the board was stopped arrive once each when it is back, leaving the outbox
// empty; a game whose verdict the window never heard learns it at the next start and leaves.

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include "board_window_play.h"
#include "desktop/board/outbox.h"
#include "desktop/dialogs/error_dialog.h"
#include "desktop/dialogs/score_board_dialog.h"
#include "desktop/window/application.h"
#include "desktop/window/playfield_view.h"
#include "port_hold.h"
#include "private_desktop.h"
#include "real_board.h"

using namespace zumbra::app::testing;
using zumbra::app::SentGame;
using zumbra::app::SubmissionAnswer;

namespace {

QJsonObject GetJson(const std::string& address, const QString& path) {
  QNetworkAccessManager manager;
  QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(QString::fromStdString(address) + path)));
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  reply->deleteLater();
  return QJsonDocument::fromJson(reply->readAll()).object();
}

// The board's rows as "name score".
QStringList Rows(const std::string& address, const char* board) {
  QStringList rows;
  const QJsonArray entries =
      GetJson(address, QString("/api/v1/boards/%1").arg(board))["entries"].toArray();
  for (const QJsonValue& entry : entries) {
    rows << QString("%1 %2").arg(entry["name"].toString()).arg(entry["score"].toInt());
  }
  return rows;
}

QByteArray Told(zumbra::app::BoardSender& sender) {
  return zumbra::app::LastGameText(sender.LastGame()).toUtf8();
}

bool Accepted(zumbra::app::BoardSender& sender) {
  return QTest::qWaitFor([&] { return sender.LastGame().state == SentGame::State::Judged; },
                         20000) &&
         sender.LastGame().answer.status == SubmissionAnswer::Status::Accepted;
}

}  // namespace

class BoardEndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(data_.isValid());
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
  }

  void aWindowGameAndADailySwarmStandOnTheBoard() {
    ClearOfMidnight();
    RealBoard board;
    QVERIFY(board.Port() > 0);
    Windows windows(ZUMBRA_HELP_FILE, {}, OptedIn({board.Address(), "Window Player", true}));
    QVERIFY(windows.active);
    const int shown = PlayScripted(windows, 250);
    QVERIFY(shown > 0);
    QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
    windows.space_frm->Timer1().stop();
    auto& sender = windows.space_frm->Board();
    QVERIFY2(Accepted(sender), Told(sender).constData());
    QCOMPARE(sender.LastGame().answer.score, shown);
    QCOMPARE(Rows(board.Address(), "all-time"),
             QStringList{QString("Window Player %1").arg(shown)});

    windows.find<QAction>("DailySwarm")->trigger();
    auto* view = windows.find<zumbra::app::PlayfieldView>("imgSpace");
    QTRY_COMPARE_WITH_TIMEOUT(view->Overlay(), QString("Daily"), 10000);
    const int daily = PlayTicks(windows, 120);
    QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
    windows.space_frm->Timer1().stop();
    QVERIFY2(Accepted(sender), Told(sender).constData());
    QCOMPARE(sender.LastGame().answer.score, daily);
    QVERIFY(sender.LastGame().answer.rank_daily > 0);
    QCOMPARE(Rows(board.Address(), "daily"), QStringList{QString("Window Player %1").arg(daily)});
    QVERIFY(zumbra::app::Outbox().Waiting().empty());
  }

  void gamesPlayedWhileTheBoardIsStoppedArriveOnceEach() {
    RealBoard board;
    const int port = board.Port();
    QVERIFY(port > 0);
    Windows windows(ZUMBRA_HELP_FILE, {}, OptedIn({board.Address(), "Offline Player", true}));
    QVERIFY(windows.active);
    board.Stop();
    PortHold down(port);
    QVERIFY(down.Held());
    for (int game = 0; game < 3; ++game) PlayScripted(windows, 40 + 30 * game);
    QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
    windows.space_frm->Timer1().stop();
    auto& sender = windows.space_frm->Board();
    QTRY_VERIFY_WITH_TIMEOUT(!sender.Busy(), 15000);
    QCOMPARE(zumbra::app::Outbox().Waiting().size(), std::size_t{3});

    down.Release();
    QVERIFY(board.Start(port));
    sender.SendWaiting();  // as the next start or the next game does
    QTRY_VERIFY_WITH_TIMEOUT(zumbra::app::Outbox().Waiting().empty(), 30000);
    QTRY_COMPARE(board.Count("POST /api/v1/submissions 202"), 3);
    QCOMPARE(GetJson(board.Address(), "/api/v1/boards/all-time")["total"].toInt(), 1);
  }

  // Exit waits for the 202 but never polls, so the verdict is still to come; the board
  // answers the same replay sent again with the verdict it has by then.
  void aVerdictNeverHeardArrivesAtTheNextStart() {
    RealBoard board;
    QVERIFY(board.Port() > 0);
    const auto choice = OptedIn({board.Address(), "Unheard Player", true});
    QTemporaryDir folder;  // the player's, kept from one start to the next
    const zumbra::app::Outbox outbox((folder.path() + "/outbox").toStdString());
    int shown = 0;
    {
      Windows windows(ZUMBRA_HELP_FILE, folder.path(), choice);
      QVERIFY(windows.active);
      shown = PlayScripted(windows, 200);
    }  // Exit with the game running
    QTRY_COMPARE(board.Count("POST /api/v1/submissions 202"), 1);
    QCOMPARE(outbox.Waiting().size(), std::size_t{1});
    QTRY_COMPARE_WITH_TIMEOUT(Rows(board.Address(), "all-time"),
                              QStringList{QString("Unheard Player %1").arg(shown)}, 20000);

    Windows windows(ZUMBRA_HELP_FILE, folder.path(), choice);
    QVERIFY(windows.active);
    windows.space_frm->Timer1().stop();
    QTRY_VERIFY_WITH_TIMEOUT(outbox.Waiting().empty(), 15000);
    const SentGame& told = windows.space_frm->Board().LastGame();
    QCOMPARE(told.state, SentGame::State::Judged);
    QCOMPARE(told.answer.score, shown);
    QTRY_COMPARE(board.Count("POST /api/v1/submissions 202"), 2);
    QCOMPARE(board.Count("GET /api/v1/submissions/1 200"), 0);
    QCOMPARE(board.Count("POST /api/v1/players 201"), 1);
    QCOMPARE(GetJson(board.Address(), "/api/v1/boards/all-time")["total"].toInt(), 1);
  }

 private:
  QTemporaryDir data_;
};

int main(int argc, char** argv) {
  return RunOnPrivateDesktop<BoardEndToEndTest>(argc, argv, "BoardEndToEndTest");
}
#include "board_e2e_test.moc"
