// A game played in the real window is recorded to last.zrp, which zumbra-sim accepts with the
// score the window showed and refuses once an input is changed; watching a replay reaches its
// recorded score, holds no cursor and never touches the high-score file.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "desktop/dialogs/error_dialog.h"
#include "desktop/window/application.h"
#include "desktop/window/playfield_view.h"
#include "game/replay.h"
#include "game/world_check.h"
#include "window_fixture.h"

using namespace zumbra::app::testing;

namespace {

struct SimResult {
  int status;
  QByteArray out, err;
};

SimResult ReplayThroughSim(const QString& file) {
  QProcess sim;
  sim.start(ZUMBRA_SIM, {"--replay", file});
  sim.waitForFinished(60000);
  return {sim.exitCode(), sim.readAllStandardOutput(), sim.readAllStandardError()};
}

int ScoreIn(const QByteArray& json) {
  const QByteArray key = "\"Score\": ";
  const auto at = json.indexOf(key);
  return at < 0 ? -1 : json.mid(at + key.size(), 12).split(',').first().trimmed().toInt();
}

// Straight to the playfield's handlers: another client holding the X pointer cannot steal it.
void SendMouse(QWidget* playfield, QEvent::Type type, int x) {
  const QPointF local(x, 300);
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, local, playfield->mapToGlobal(local), button,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(playfield, &event);
}

int ShownScore(Windows& windows) {
  return windows.find<QLabel>("pnlScore")->text().mid(7).toInt();
}

// The window's timer is held and the test ticks the game driver in its place, so each input
// falls before a known tick.
void PlayScripted(Windows& windows, int ticks) {
  auto* playfield = windows.find<QWidget>("imgSpace");
  // Keys go to the button, as when it has the focus; the game's hook takes them first.
  auto* button = windows.find<QPushButton>("btnNew");
  QTest::mouseClick(button, Qt::LeftButton);
  windows.space_frm->Timer1().stop();
  for (int t = 1; t <= ticks && windows.world().GameRunning; ++t) {
    // Sent as an event: a moved X pointer reaches the game only when the event loop next
    // reads the server, which the ticks here do not wait for.
    SendMouse(playfield, QEvent::MouseMove, 40 + (t * 37) % 490);
    if (t % 3 == 0)
      QTest::mouseClick(playfield, Qt::LeftButton, {}, QPoint(40 + (t * 37) % 490, 300));
    if (t % 11 == 0) QTest::keyClick(button, Qt::Key_Right);
    if (t % 13 == 0) QTest::keyClick(button, Qt::Key_Space);
    windows.space_frm->Driver().Tick();
  }
}

QByteArray ReadAll(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class ReplayWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void aGameEndedByNewGameChecksWithTheSimulator() {
    Windows windows;
    QVERIFY(windows.active);
    PlayScripted(windows, 260);
    QVERIFY2(windows.world().GameRunning, "the scripted game should outlast its ticks");
    const int shown = ShownScore(windows);
    QVERIFY(shown > 0);
    QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);

    const SimResult good = ReplayThroughSim("last.zrp");
    QCOMPARE(good.status, 0);
    QCOMPARE(ScoreIn(good.out), shown);

    QByteArray text = ReadAll("last.zrp");
    QVERIFY2(text.contains(" key 39\n") && text.contains(" key 32\n") && text.contains(" press\n"),
             "the keys and clicks went through the window's own handlers");
    const auto at = text.indexOf("\n200 move ");
    QVERIFY(at > 0);
    const auto end = text.indexOf('\n', at + 1);
    text.replace(at, end - at, "\n200 move 500");
    QFile changed("changed.zrp");
    QVERIFY(changed.open(QIODevice::WriteOnly));
    changed.write(text);
    changed.close();
    const SimResult bad = ReplayThroughSim("changed.zrp");
    QCOMPARE(bad.status, 3);
    QVERIFY2(bad.err.contains("at tick 200"), bad.err.constData());
  }

  void watchingReachesTheRecordedScoreAndLeavesTheTableAlone() {
    Windows windows;
    QVERIFY(windows.active);
    // A table the watched 800 points would beat.
    const QByteArray table = "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n5\r\n4\r\n3\r\n2\r\n1\r\n0\r\n\r\n";
    QFile file("zuhigh.dat");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(table);
    file.close();

    windows.space_frm->WatchReplayFile(ZUMBRA_GOLDEN_REPLAY);
    QVERIFY(windows.space_frm->Driver().Watching());
    QCOMPARE(windows.find<zumbra::app::PlayfieldView>("imgSpace")->Overlay(), QString("Replay"));
    QVERIFY(!windows.space_frm->Confinement().Confined());
    windows.space_frm->Timer1().stop();
    QStringList modals;
    auto close_modals = WhenModalOpens([&modals](QWidget* modal) {
      modals << modal->objectName();
      modal->close();
      return true;
    });
    while (windows.space_frm->Driver().Watching()) windows.space_frm->Driver().Tick();
    QCOMPARE(windows.space_frm->Driver().Verdict().outcome,
             zumbra::game::WatchVerdict::Outcome::Matched);
    QCOMPARE(ShownScore(windows), 800);
    QCOMPARE(modals, QStringList{"GameOverBox"});
    QCOMPARE(ReadAll("zuhigh.dat"), table);
    QVERIFY2(!QFile::exists("last.zrp"), "a watched game is not recorded again");
    QVERIFY(!QFile::exists("replays"));
  }

  void theNewGameButtonEndsWatchingAndThePlayerTakesOver() {
    Windows windows;
    QVERIFY(windows.active);
    windows.space_frm->WatchReplayFile(ZUMBRA_GOLDEN_REPLAY);
    windows.space_frm->Timer1().stop();
    const auto before = zumbra::game::WorldCheck(windows.world());
    SendMouse(windows.find<QWidget>("imgSpace"), QEvent::MouseMove, 100);
    QTest::keyClick(windows.find<QPushButton>("btnNew"), Qt::Key_Left);
    QCOMPARE(zumbra::game::WorldCheck(windows.world()), before);
    QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
    QVERIFY(!windows.space_frm->Driver().Watching());
    QVERIFY(windows.find<zumbra::app::PlayfieldView>("imgSpace")->Overlay().isEmpty());
    QVERIFY(windows.space_frm->Confinement().Confined());
  }

  void aGameThatEarnsAPlaceKeepsItsReplayInReplays() {
    Windows windows;
    QVERIFY(windows.active);
    QStringList modals;
    auto close_modals = WhenModalOpens([&modals](QWidget* modal) {
      modals << modal->objectName();
      modal->close();
      return true;
    });
    PlayScripted(windows, 5);
    // Standing still under the swarm loses every can.
    for (int t = 0; t < 20000 && windows.world().GameRunning; ++t) {
      windows.space_frm->Driver().Tick();
    }
    QVERIFY(!windows.world().GameRunning);
    QVERIFY(windows.world().Score > 0);
    QCOMPARE(modals, (QStringList{"GameOverBox", "HighScores"}));
    const QStringList kept = QDir("replays").entryList({"*.zrp"});
    QCOMPARE(kept.size(), 1);
    QVERIFY2(kept[0].endsWith(QString("_%1.zrp").arg(windows.world().Score)), qPrintable(kept[0]));
    QCOMPARE(ReadAll("replays/" + kept[0]), ReadAll("last.zrp"));
    QCOMPARE(ReplayThroughSim("last.zrp").status, 0);

    // Pause twice runs the game over again; the next game must not inherit its place.
    windows.space_frm->Driver().Pause();
    windows.space_frm->Driver().Pause();
    windows.space_frm->Driver().Tick();
    QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
    QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
    QCOMPARE(QDir("replays").entryList({"*.zrp"}).size(), 1);
  }

  void aReplayThatCannotBeWrittenIsSkipped() {
    Windows windows;
    QVERIFY(windows.active);
    QVERIFY(QDir().mkdir("last.zrp"));  // a folder where the file should go
    QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
    windows.space_frm->Timer1().stop();
    windows.space_frm->Driver().Tick();
    QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
    QVERIFY(windows.world().GameRunning);
    QVERIFY(QFileInfo("last.zrp").isDir());
    QVERIFY(!QApplication::activeModalWidget());
  }

  void aWatchedReplayThatGoesAnotherWayIsReported() {
    Windows windows;
    QVERIFY(windows.active);
    PlayScripted(windows, 3);
    QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
    windows.space_frm->Timer1().stop();
    QByteArray text = ReadAll("last.zrp");
    const auto end = text.lastIndexOf("\nend 3 ");
    QVERIFY(end > 0);
    text.replace(end, 8, "\nend 3 7");  // a score it never had
    QFile tampered("tampered.zrp");
    QVERIFY(tampered.open(QIODevice::WriteOnly));
    tampered.write(text);
    tampered.close();

    QStringList errors;
    auto read_boxes = WhenModalOpens([&errors](QWidget* modal) {
      if (auto* box = qobject_cast<QMessageBox*>(modal)) errors << box->text();
      modal->close();
      return true;
    });
    windows.space_frm->WatchReplayFile("tampered.zrp");
    QTRY_VERIFY(!windows.space_frm->Driver().Watching());
    QTRY_COMPARE(errors, QStringList{"This replay does not match the game: the world differs "
                                     "from the recording at tick 3."});
    QVERIFY(!windows.world().GameRunning);
  }

  void theGameMenuSavesTheLastGameAndWatchesAFile() {
    Windows windows;
    QVERIFY(windows.active);
    auto* save = windows.space_frm->findChild<QAction*>("SaveReplay");
    auto* watch = windows.space_frm->findChild<QAction*>("WatchReplay");
    QVERIFY(save && watch);
    QCOMPARE(save->text(), QString("Save &Replay As..."));
    QCOMPARE(watch->text(), QString("&Watch Replay..."));
    PlayScripted(windows, 30);
    QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
    windows.space_frm->Timer1().stop();

    // The file dialog is the toolkit's; the test answers in its place, and the real dialog's
    // answer is what it hands back.
    QString answer = QDir::current().filePath("kept.zrp");
    QStringList opened_in;
    windows.space_frm->SetFileQuestion([&](const QString&, const QString& start, bool) {
      opened_in << QFileInfo(start).absoluteFilePath();
      return answer;
    });
    windows.space_frm->SaveReplayClick();
    QCOMPARE(ReadAll("kept.zrp"), ReadAll("last.zrp"));
    // A name without a suffix is saved with the replays' own.
    answer = QDir::current().filePath("mygame");
    windows.space_frm->SaveReplayClick();
    QCOMPARE(ReadAll("mygame.zrp"), ReadAll("last.zrp"));
    QVERIFY(!QFile::exists("mygame"));
    answer = ZUMBRA_GOLDEN_REPLAY;
    windows.space_frm->WatchReplayClick();
    QVERIFY(windows.space_frm->Driver().Watching());
    // Saving starts beside the table; watching among the games just played.
    const QString suggested = QDir::current().filePath("replay.zrp");
    QCOMPARE(opened_in,
             QStringList({suggested, suggested, QDir::current().filePath("recent")}));
  }

  // The watcher gets the mouse back at once, and F3 during the replay pauses and resumes it
  // without holding the pointer.
  void watchingDuringAGameLetsThePointerGo() {
    Windows windows;
    QVERIFY(windows.active);
    windows.space_frm->NewClick();
    QVERIFY(windows.space_frm->Confinement().Confined());
    windows.space_frm->WatchReplayFile(ZUMBRA_GOLDEN_REPLAY);
    QVERIFY(windows.space_frm->Driver().Watching());
    QVERIFY(!windows.space_frm->Confinement().Confined());
    QTest::keyClick(windows.space_frm.get(), Qt::Key_F3);
    QTest::keyClick(windows.space_frm.get(), Qt::Key_F3);
    QVERIFY(!windows.space_frm->Confinement().Confined());
  }

  void aDamagedFileChangesNothing() {
    Windows windows;
    QVERIFY(windows.active);
    QFile file("bad.zrp");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("zumbra-replay 7\n");
    file.close();
    const auto before = zumbra::game::WorldCheck(windows.world());
    try {
      windows.space_frm->WatchReplayFile("bad.zrp");
      QFAIL("the damaged file was accepted");
    } catch (const zumbra::game::ReplayError& error) {
      QCOMPARE(
          QString(error.what()),
          QString("bad.zrp: line 1: unknown replay version \"7\" (this program plays 1 and 2)"));
    }
    QVERIFY(!windows.space_frm->Driver().Watching());
    QCOMPARE(zumbra::game::WorldCheck(windows.world()), before);
  }

  // A replay from a stranger with a bee kind past the table: watching it shows the error box
  // naming the line, and the player's own game goes on afterwards.
  void aForgedReplayShowsTheErrorBoxAndTheGameStaysPlayable() {
    Windows windows;
    QVERIFY(windows.active);
    QByteArray text = ReadAll(ZUMBRA_GOLDEN_REPLAY);
    const auto at = text.indexOf("\nworld BeeKind 0 ");
    QVERIFY(at > 0);
    text.replace(at, 17, "\nworld BeeKind 6 ");
    QFile forged("forged.zrp");
    QVERIFY(forged.open(QIODevice::WriteOnly));
    forged.write(text);
    forged.close();

    QStringList errors;
    auto read_boxes = WhenModalOpens([&errors](QWidget* modal) {
      if (auto* box = qobject_cast<QMessageBox*>(modal)) errors << box->text();
      modal->close();
      return true;
    });
    // From the event loop, as the menu's Watch Replay runs it, so that the error reaches the
    // one handler.
    QTimer::singleShot(0, windows.space_frm.get(),
                       [&windows] { windows.space_frm->WatchReplayFile("forged.zrp"); });
    QTRY_COMPARE(errors, QStringList{"forged.zrp: line 23: BeeKind[0]: 6 is outside 0..5."});
    QVERIFY(!windows.space_frm->Driver().Watching());

    QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
    windows.space_frm->Timer1().stop();
    QVERIFY(windows.world().GameRunning);
    SendMouse(windows.find<QWidget>("imgSpace"), QEvent::MouseMove, 100);
    for (int t = 0; t < 50 && windows.world().GameRunning; ++t) windows.space_frm->Driver().Tick();
    QCOMPARE(windows.space_frm->Driver().TickCount(), 50);
  }
};

// A private X server of the test's own: another test that holds the shared server's pointer
// cannot take the scripted input away. Answers false when there is no Xvfb to start.
class PrivateXServer {
 public:
  bool Start() {
    int ready[2];
    if (::pipe(ready) != 0) return false;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      const std::string fd = std::to_string(ready[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ready[1]);
    std::string number;
    char c = 0;
    while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (pid_ < 0 || number.empty()) return false;
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
  }
  ~PrivateXServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
};

int main(int argc, char** argv) {
  PrivateXServer server;
  if (!server.Start()) {
    std::puts("SKIP   : ReplayWindowTest needs Xvfb");
    return 0;
  }
  zumbra::app::ZumbraApplication application(argc, argv);
  zumbra::app::InstallExceptionHandler();
  ReplayWindowTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "replay_window_test.moc"
