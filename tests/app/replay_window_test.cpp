// A game played in the real window is recorded to last.zrp, which zumbra-sim accepts with the
// score the window showed and refuses once an input is changed; watching a replay reaches its
// recorded score, holds no cursor and never touches the high-score file.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <cstdio>

#include "app/playfield_view.h"
#include "game/replay.h"
#include "game/world_check.h"
#include "window_fixture.h"

using namespace zumbra::app::testing;

namespace {

// Drives the real window with synthetic mouse and key events and calls the driver's Tick directly
// while the window's timer is stopped. A scripted game is recorded and handed to the simulator as
// a separate process, once as written and once altered. The other tests watch a golden replay or
// offer a damaged file, then compare the world, the files and the window's state with what they
// were or should be.
struct SimResult {
  int status;
  QByteArray out, err;
};

// Blocks for up to 60 seconds. Output and errors are kept apart because the score is read from the
// first and the mismatch report from the second.
SimResult ReplayThroughSim(const QString& file) {
  QProcess sim;
  sim.start(ZUMBRA_SIM, {"--replay", file});
  sim.waitForFinished(60000);
  return {sim.exitCode(), sim.readAllStandardOutput(), sim.readAllStandardError()};
}

// Gives -1 when the key is absent, which no shown score equals. Twelve characters are enough for
// any 32-bit number, and the cut at the first comma drops what follows: "800, ..." gives 800.
int ScoreIn(const QByteArray& json) {
  const QByteArray key = "\"Score\": ";
  const auto at = json.indexOf(key);
  return at < 0 ? -1 : json.mid(at + key.size(), 12).split(',').first().trimmed().toInt();
}

int ShownScore(Windows& windows) {
  // Skips the seven characters of "Score: ", so "Score: 800" gives 800.
  return windows.find<QLabel>("pnlScore")->text().mid(7).toInt();
}

// The window's timer is held and the test ticks the game driver in its place, so each input
// falls before a known tick.
void PlayScripted(Windows& windows, int ticks) {
  auto* playfield = windows.find<QWidget>("imgSpace");
  QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
  windows.space_frm->Timer1().stop();
  // Stops early if the game ends, so a caller that needs all its ticks must check GameRunning
  // afterwards.
  for (int t = 1; t <= ticks && windows.world().GameRunning; ++t) {
    // x stays between 40 and 529, inside the field, and differs from one tick to the next because
    // 37 is not a multiple of 490. Tick 200 gives 40 + 7400 % 490 = 90.
    QTest::mouseMove(playfield, QPoint(40 + (t * 37) % 490, 300));
    if (t % 3 == 0) QTest::mouseClick(playfield, Qt::LeftButton, {}, QPoint(40 + (t * 37) % 490, 300));
    // Keys go to whichever widget has the focus, as a player's would, so the window's own key
    // routing is tested too.
    if (t % 11 == 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    if (t % 13 == 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    windows.space_frm->Driver().Tick();
  }
}

// A file that cannot be opened reads as empty, so the comparisons with expected content fail
// instead of stopping here.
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
    // Read before the second New Game click, which ends this game and starts another.
    const int shown = ShownScore(windows);
    QVERIFY(shown > 0);
    QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);

    const SimResult good = ReplayThroughSim("last.zrp");
    QCOMPARE(good.status, 0);
    QCOMPARE(ScoreIn(good.out), shown);

    QByteArray text = ReadAll("last.zrp");
    QVERIFY2(text.contains(" key 39\n") && text.contains(" key 32\n") && text.contains(" press\n"),
             "the keys and clicks went through the window's own handlers");
    // The leading newline ties the match to the start of a line, so the 200 cannot be the tail of
    // a longer tick number. The search for the line's end starts one further on to step over that
    // newline.
    const auto at = text.indexOf("\n200 move ");
    QVERIFY(at > 0);
    const auto end = text.indexOf('\n', at + 1);
    // The script moved to x 90 at this tick, so 500 is a real change of input. The newline that
    // ends the line is kept.
    text.replace(at, end - at, "\n200 move 500");
    QFile changed("changed.zrp");
    QVERIFY(changed.open(QIODevice::WriteOnly));
    changed.write(text);
    changed.close();
    const SimResult bad = ReplayThroughSim("changed.zrp");
    QCOMPARE(bad.status, 3);
    // The mismatch must be reported at the very tick that was altered, not merely at the end of
    // the game.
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
    // A modal box would hold up the Tick that opened it, so each one is closed at once. Returning
    // true keeps the watch going, so a further box would be listed too.
    auto close_modals = WhenModalOpens([&modals](QWidget* modal) {
      modals << modal->objectName();
      modal->close();
      return true;
    });
    while (windows.space_frm->Driver().Watching()) windows.space_frm->Driver().Tick();
    QCOMPARE(windows.space_frm->Driver().Verdict().outcome,
             zumbra::game::WatchVerdict::Outcome::Matched);
    QCOMPARE(ShownScore(windows), 800);
    // Exactly one box: an extra prompt, such as one for a high score, would lengthen the list.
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
    // Taken with the timer stopped, so a difference after the mouse move and key press could only
    // come from the input.
    const auto before = zumbra::game::WorldCheck(windows.world());
    QTest::mouseMove(windows.find<QWidget>("imgSpace"), QPoint(100, 100));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(zumbra::game::WorldCheck(windows.world()), before);
    QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
    QVERIFY(!windows.space_frm->Driver().Watching());
    QVERIFY(windows.find<zumbra::app::PlayfieldView>("imgSpace")->Overlay().isEmpty());
    QVERIFY(windows.space_frm->Confinement().Confined());
  }

  void aDamagedFileChangesNothing() {
    Windows windows;
    QVERIFY(windows.active);
    QFile file("bad.zrp");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("zumbra-replay 7\n");
    file.close();
    // Compared again after the refusal, to show that the reader's error came before anything in
    // the world was touched.
    const auto before = zumbra::game::WorldCheck(windows.world());
    try {
      windows.space_frm->WatchReplayFile("bad.zrp");
      QFAIL("the damaged file was accepted");
    } catch (const zumbra::game::ReplayError& error) {
      QCOMPARE(QString(error.what()),
               QString("bad.zrp: line 1: unknown replay version \"7\" (this program plays 1)"));
    }
    QVERIFY(!windows.space_frm->Driver().Watching());
    QCOMPARE(zumbra::game::WorldCheck(windows.world()), before);
  }
};

int main(int argc, char** argv) {
  // Checked before the application object is made, since that cannot be built without a display.
  // Returning 0 keeps the skipped run from counting as a failure.
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::puts("SKIP   : ReplayWindowTest needs an X server (DISPLAY)");
    return 0;
  }
  QApplication application(argc, argv);
  ReplayWindowTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "replay_window_test.moc"
