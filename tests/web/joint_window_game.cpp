// The window's half of the joint test (test_board_joint.py): under a desktop of its own, the
// window opted in to the board at ZUMBRA_JOINT_BOARD plays today's daily swarm for
// ZUMBRA_JOINT_TICKS scripted ticks, ends it with New Game, and the board must accept it with
// the score the window showed, which it prints as "window daily score N".

#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#include "board_window_play.h"
#include "desktop/dialogs/error_dialog.h"
#include "desktop/window/application.h"
#include "desktop/window/playfield_view.h"
#include "private_desktop.h"

using namespace zumbra::app::testing;
using zumbra::app::SentGame;
using zumbra::app::SubmissionAnswer;

class JointWindowGame : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(data_.isValid());
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
  }

  void theDailySwarmIsAcceptedWithTheScoreShown() {
    const char* board = std::getenv("ZUMBRA_JOINT_BOARD");
    const char* ticks = std::getenv("ZUMBRA_JOINT_TICKS");
    QVERIFY2(board != nullptr && ticks != nullptr,
             "ZUMBRA_JOINT_BOARD and _TICKS are the board and the game");
    Windows windows(ZUMBRA_HELP_FILE, {}, OptedIn({board, "Window player", true}));
    QVERIFY(windows.active);
    windows.find<QAction>("DailySwarm")->trigger();
    auto* view = windows.find<zumbra::app::PlayfieldView>("imgSpace");
    QTRY_COMPARE_WITH_TIMEOUT(view->Overlay(), QString("Daily"), 10000);
    const int shown = PlayTicks(windows, std::atoi(ticks));
    QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
    windows.space_frm->Timer1().stop();
    auto& sender = windows.space_frm->Board();
    QTRY_VERIFY_WITH_TIMEOUT(sender.LastGame().state == SentGame::State::Judged, 20000);
    QCOMPARE(sender.LastGame().answer.status, SubmissionAnswer::Status::Accepted);
    QCOMPARE(sender.LastGame().answer.score, shown);
    QVERIFY(sender.LastGame().answer.rank_daily > 0);
    std::printf("window daily score %d\n", shown);
    std::fflush(stdout);
  }

 private:
  QTemporaryDir data_;
};

int main(int argc, char** argv) {
  return RunOnPrivateDesktop<JointWindowGame>(argc, argv, "the joint test");
}
#include "joint_window_game.moc"
