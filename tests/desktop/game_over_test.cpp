// The end of a game runs in its fixed order: ticks stopped, the game marked over and the
// cursor freed before the "Information" box; the high-score check only after the box is
// closed; the focus back on New Game at the end.

#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "desktop/dialogs/high_scores_dialog.h"
#include "window_fixture.h"

using zumbra::app::testing::WhenModalOpens;
using zumbra::app::testing::Windows;

// Each test sets up a world whose next tick ends the game, then registers a watcher before the
// event loop gets to run. The QTRY macros run that loop, so the timer ticks, the game ends and its
// boxes open. The watcher's callback is handed each modal window, returns true to go on watching
// and false when it has seen enough. What holds only while a box is open is therefore recorded in
// the callback and judged after it.
class GameOverTest : public QObject {
  Q_OBJECT

 private slots:
  void runsInOrder();
  void aQualifyingScoreOpensTheTableAfterTheMessage();
  void theTypedNameReachesTheFile();
};

namespace {

// Makes the next tick the game's last.
void EndOnNextTick(Windows& windows, int score) {
  // New Game must come first: it sets the cans to 3 and the score to 0, which would undo the
  // values below.
  windows.space_frm->NewClick();
  auto& world = windows.world();
  world.CansLeft = 0;
  world.RespawnDelay = 0;
  world.Score = score;
}

}  // namespace

void GameOverTest::runsInOrder() {
  Windows windows;
  EndOnNextTick(windows, 990);
  // Keep the table high so 990 does not qualify.
  QFile table("zuhigh.dat");
  // Written and closed before the event loop runs, so the whole table is on disk when the game
  // ends. Its lowest score is 4000, well above 990.
  QVERIFY(table.open(QIODevice::WriteOnly));
  table.write("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n9000\r\n8000\r\n7000\r\n6000\r\n5000\r\n4000\r\n\r\n");
  table.close();

  QString text, caption;
  // These start as the opposite of what is expected, so a callback that did not run cannot pass
  // the checks.
  bool ticking = true, running = true, confined = true, plain_ok_box = false;
  const auto watch = WhenModalOpens([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) return true;
    text = box->text();
    caption = box->windowTitle();
    ticking = windows.space_frm->Timer1().isActive();
    running = windows.world().GameRunning;
    confined = windows.space_frm->Confinement().Confined();
    plain_ok_box =
        box->standardButtons() == QMessageBox::Ok && box->icon() == QMessageBox::Information;
    // The click lets the end of the game go on, so all the readings above must be taken before it.
    box->button(QMessageBox::Ok)->click();
    return false;
  });
  QTRY_VERIFY(!text.isEmpty());
  QCOMPARE(caption, QString("Information"));
  QCOMPARE(text, QString("Game Over !\n\nNo more Insecticide.\n\nScore = 990"));
  QVERIFY(plain_ok_box);
  QVERIFY(!ticking);
  QVERIFY(!running);
  QVERIFY(!confined);
  // Asks the window for its own focus widget, which holds even if the desktop has not made the
  // window active again.
  QTRY_COMPARE(windows.space_frm->focusWidget(), windows.find<QWidget>("btnNew"));
  QVERIFY(!windows.space_frm->Timer1().isActive());
  QVERIFY(!windows.world().EnteringHighScore);
}

void GameOverTest::aQualifyingScoreOpensTheTableAfterTheMessage() {
  Windows windows;
  EndOnNextTick(windows, 990);
  QStringList order;
  bool entering_while_table_open = false;
  const auto watch = WhenModalOpens([&](QWidget* modal) {
    if (qobject_cast<QMessageBox*>(modal)) {
      order << "message";
      modal->close();
      return true;
    }
    if (modal == windows.high_scores()) {
      order << "table";
      // Read before reject() closes the table, since the flag is expected to be cleared
      // afterwards.
      entering_while_table_open =
          windows.world().EnteringHighScore && !windows.space_frm->Timer1().isActive();
      windows.high_scores()->reject();
      return false;
    }
    return true;
  });
  // The whole list is compared, so a second message or a table opened first fails as well.
  QTRY_COMPARE(order, (QStringList{"message", "table"}));
  QVERIFY(entering_while_table_open);
  QTRY_COMPARE(windows.space_frm->focusWidget(), windows.find<QWidget>("btnNew"));
  QVERIFY(!windows.world().EnteringHighScore);
}

void GameOverTest::theTypedNameReachesTheFile() {
  Windows windows;
  EndOnNextTick(windows, 1230);
  bool typed = false;
  const auto watch = WhenModalOpens([&](QWidget* modal) {
    if (qobject_cast<QMessageBox*>(modal)) {
      modal->close();
      return true;
    }
    if (modal != windows.high_scores()) return true;
    auto* edit = modal->findChild<QLineEdit*>("Edit1");
    // The edit may not be shown yet when the table is first seen; returning true has the callback
    // asked again.
    if (!edit || !edit->isVisible()) return true;
    QTest::keyClicks(edit, "Wasp Whisperer");
    modal->findChild<QPushButton*>("btnOK")->click();
    typed = true;
    return false;
  });
  QTRY_VERIFY(typed);
  // Waits for the table to close, so that the file is read after the name has been accepted.
  QTRY_VERIFY(!windows.high_scores()->isVisible());
  QFile table("zuhigh.dat");
  QVERIFY(table.open(QIODevice::ReadOnly));
  // Six names, six scores and an empty line. The new entry stands first without a leading space;
  // the five unused places hold a space as name and " 0" as score.
  QCOMPARE(table.readAll(), QByteArray("Wasp Whisperer\r\n \r\n \r\n \r\n \r\n \r\n"
                                       "1230\r\n 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n\r\n"));
}

QTEST_MAIN(GameOverTest)
#include "game_over_test.moc"
