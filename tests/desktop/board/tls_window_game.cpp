// The window's half of the board's TLS test (tests/board/tls_test.py): under a desktop of its
// own, the window opted in to the board nginx serves over HTTPS at ZUMBRA_TLS_BOARD, with a
// certificate of the test's own authority (ZUMBRA_TLS_CA). While the window trusts only the
// system's authorities, or another one (ZUMBRA_TLS_OTHER_CA), each game it plays waits in the
// outbox and the window says why; once SSL_CERT_FILE names the board's authority, the next
// game and every game waiting reach the board, and the last is accepted with the score the
// window showed, which it prints as "window score N".

#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#include "board_window_play.h"
#include "desktop/board/outbox.h"
#include "desktop/window/application.h"

using namespace zumbra::app::testing;
using zumbra::app::SentGame;
using zumbra::app::SubmissionAnswer;

namespace {

// Plays a game of `ticks` and ends it with New Game, which sends it; returns the score shown.
int PlayAndEnd(Windows& windows, int ticks) {
  const int shown = PlayScripted(windows, ticks);
  QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
  windows.space_frm->Timer1().stop();
  return shown;
}

}  // namespace

class TlsWindowGame : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(data_.isValid() && player_.isValid());
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    board_ = qgetenv("ZUMBRA_TLS_BOARD").toStdString();
    authority_ = qgetenv("ZUMBRA_TLS_CA");
    other_authority_ = qgetenv("ZUMBRA_TLS_OTHER_CA");
    QVERIFY2(!board_.empty() && !authority_.isEmpty() && !other_authority_.isEmpty(),
             "ZUMBRA_TLS_BOARD, _CA and _OTHER_CA are the board and the authorities");
  }

  void anUntrustedCertificateLeavesTheGameWaiting_data() {
    QTest::addColumn<QByteArray>("certificates");
    QTest::addColumn<int>("ticks");
    QTest::newRow("the system's authorities alone") << QByteArray() << 60;
    QTest::newRow("another authority") << other_authority_ << 80;
  }

  void anUntrustedCertificateLeavesTheGameWaiting() {
    QFETCH(QByteArray, certificates);
    QFETCH(int, ticks);
    if (certificates.isEmpty()) {
      qunsetenv("SSL_CERT_FILE");
    } else {
      qputenv("SSL_CERT_FILE", certificates);
    }
    Windows windows(ZUMBRA_HELP_FILE, player_.path(), OptedIn({board_, "Window player", true}));
    QVERIFY(windows.active);
    const std::size_t waiting = zumbra::app::Outbox().Waiting().size();
    PlayAndEnd(windows, ticks);
    auto& sender = windows.space_frm->Board();
    QTRY_VERIFY_WITH_TIMEOUT(!sender.LastGame().problem.isEmpty(), 15000);
    QCOMPARE(sender.LastGame().state, SentGame::State::Waiting);
    const QString problem = sender.LastGame().problem;
    QVERIFY2(problem.contains("SSL handshake failed") && problem.contains("SSL_CERT_FILE") &&
                 !problem.contains("http://"),
             qPrintable(problem));
    QCOMPARE(zumbra::app::Outbox().Waiting().size(), waiting + 1);
  }

  void theBoardsAuthorityNamedTheGamesArrive() {
    qputenv("SSL_CERT_FILE", authority_);
    Windows windows(ZUMBRA_HELP_FILE, player_.path(), OptedIn({board_, "Window player", true}));
    QVERIFY(windows.active);
    const int shown = PlayAndEnd(windows, 250);
    QVERIFY(shown > 0);
    auto& sender = windows.space_frm->Board();
    QTRY_VERIFY_WITH_TIMEOUT(sender.LastGame().state == SentGame::State::Judged, 30000);
    QCOMPARE(sender.LastGame().answer.status, SubmissionAnswer::Status::Accepted);
    QCOMPARE(sender.LastGame().answer.score, shown);
    QTRY_VERIFY_WITH_TIMEOUT(zumbra::app::Outbox().Waiting().empty(), 30000);
    std::printf("window score %d\n", shown);
    std::fflush(stdout);
  }

 private:
  QTemporaryDir data_;
  QTemporaryDir player_;  // the window's folder, its outbox in it, from one start to the next
  std::string board_;
  QByteArray authority_, other_authority_;
};

int main(int argc, char** argv) {
  return RunOnPrivateDesktop<TlsWindowGame>(argc, argv, "the window's TLS test");
}
#include "tls_window_game.moc"
