// The player's input reaches the game by its rules: while a game runs the four game keys are
// the game's wherever the focus is, every other key and every key without a game goes to the
// focused control, and the mouse over the playfield places the can and pushes the cursor
// back from the side bands.

#include <QCursor>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "window_fixture.h"

using zumbra::app::testing::WhenModalOpens;
using zumbra::app::testing::Windows;

namespace {

// Counts the key presses that arrive at a widget.
class KeyPressRecorder : public QObject {
 public:
  // The filter sits on the target alone, so it records what is really delivered there. A key taken
  // earlier, on its way to the widget, leaves no trace in the list. Qt drops the filter when the
  // recorder is destroyed.
  explicit KeyPressRecorder(QWidget* target) { target->installEventFilter(this); }
  QList<int> keys;

 protected:
  // Returns false so that the widget still handles the key. Recording must not change what the
  // test observes.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) keys << static_cast<QKeyEvent*>(event)->key();
    return false;
  }
};

// A game that runs with its timer held, so the tick never consumes what the keys asked for.
void StartHeldGame(Windows& windows) {
  // New Game starts the timer, so the stop has to come after it.
  windows.space_frm->NewClick();
  windows.space_frm->Timer1().stop();
}

void MoveOverPlayfield(QWidget* playfield, int x) {
  // The event is sent straight to the widget and leaves the real pointer alone, so a later change
  // of QCursor::pos() comes from the game's push. The height is fixed because the tests vary only
  // x.
  const QPointF local(x, 100);
  QMouseEvent move(QEvent::MouseMove, local, playfield->mapToGlobal(local), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(playfield, &move);
}

}  // namespace

// Keys and mouse events are sent synchronously, so the world's fields can be read on the next line
// without waiting. The key tests that need a game hold its timer first; otherwise a tick could use
// up CanDX or FireRequested before they are compared.
class InputTest : public QObject {
  Q_OBJECT

 private slots:
  void gameKeysDuringAGameAreTakenFromTheFocusedButton_data();
  void gameKeysDuringAGameAreTakenFromTheFocusedButton();
  void downIsNotTaken();
  void withoutAGameSpacePressesNewGame();
  void keyStepGrowsWithEachKeyDownUpTo64();
  void keyUpResetsOnlyWhenTheWindowItselfHasTheFocus();
  void gameKeysAreTakenInADialogOpenedFromTheMenu();
  void mousePushBackBand_data();
  void mousePushBackBand();
  void mousePressFiresWithOrWithoutAGame();
};

void InputTest::gameKeysDuringAGameAreTakenFromTheFocusedButton_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("canDX");
  QTest::addColumn<bool>("fire");
  // Space and Up ask for a shot and leave the can in place. Left and Right move it by the first
  // key step, 20.
  QTest::newRow("Space") << int(Qt::Key_Space) << 0 << true;
  QTest::newRow("Up") << int(Qt::Key_Up) << 0 << true;
  QTest::newRow("Left") << int(Qt::Key_Left) << -20 << false;
  QTest::newRow("Right") << int(Qt::Key_Right) << 20 << false;
}

void InputTest::gameKeysDuringAGameAreTakenFromTheFocusedButton() {
  QFETCH(int, key);
  QFETCH(int, canDX);
  QFETCH(bool, fire);
  Windows windows;
  StartHeldGame(windows);
  auto* button = windows.find<QPushButton>("btnNew");
  button->setFocus();
  KeyPressRecorder reached(button);
  // Space on a focused push button would normally click it, and here that would start a new game.
  // No click and no recorded key together show that the button saw nothing.
  QSignalSpy clicks(button, &QPushButton::clicked);
  QTest::keyClick(button, Qt::Key(key));
  QCOMPARE(windows.world().CanDX, canDX);
  QCOMPARE(windows.world().FireRequested, fire);
  QVERIFY(reached.keys.isEmpty());
  QCOMPARE(clicks.count(), 0);
}

void InputTest::downIsNotTaken() {
  Windows windows;
  StartHeldGame(windows);
  auto* button = windows.find<QPushButton>("btnNew");
  button->setFocus();
  KeyPressRecorder reached(button);
  QTest::keyClick(button, Qt::Key_Down);
  // Down arrives at the button exactly once, although a game is running.
  QCOMPARE(reached.keys, QList<int>{Qt::Key_Down});
  QCOMPARE(windows.world().CanDX, 0);
}

void InputTest::withoutAGameSpacePressesNewGame() {
  Windows windows;
  auto* button = windows.find<QPushButton>("btnNew");
  // The keys below are meant for New Game, so its focus right after start-up is a precondition.
  QCOMPARE(QApplication::focusWidget(), button);
  KeyPressRecorder reached(button);
  QTest::keyClick(button, Qt::Key_Left);
  QCOMPARE(windows.world().CanDX, 0);
  QCOMPARE(reached.keys, QList<int>{Qt::Key_Left});
  // The arrow moved the focus on, as arrows do between buttons.
  button->setFocus();
  // A push button clicks when Space is released, and keyClick sends both the press and the
  // release.
  QTest::keyClick(button, Qt::Key_Space);
  QVERIFY(windows.world().GameRunning);
}

void InputTest::keyStepGrowsWithEachKeyDownUpTo64() {
  Windows windows;
  StartHeldGame(windows);
  QList<int> steps;
  for (int i = 0; i < 15; ++i) {
    // Auto-repeat presses count like fresh ones.
    QTest::simulateEvent(windows.find<QWidget>("btnNew"), true, Qt::Key_Right, Qt::NoModifier,
                         QString(), i > 0);
    steps << windows.world().CanDX;
  }
  // The first press moves by 20 and each later one by 4 more, so the twelfth reaches 20 + 11 * 4 =
  // 64. The last three stay there.
  QCOMPARE(steps, (QList<int>{20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64, 64, 64, 64}));
  QCOMPARE(windows.world().KeyStep, 64);
}

void InputTest::keyUpResetsOnlyWhenTheWindowItselfHasTheFocus() {
  Windows windows;
  StartHeldGame(windows);
  auto* button = windows.find<QPushButton>("btnNew");
  button->setFocus();
  QTest::keyPress(button, Qt::Key_Right);
  QTest::keyPress(button, Qt::Key_Right);
  QTest::keyRelease(button, Qt::Key_Right);
  // The first press uses 20 and leaves 24, the second uses 24 and leaves 28. The release goes to
  // the button, so the step is kept.
  QCOMPARE(windows.world().KeyStep, 28);
  windows.space_frm->setFocus();
  QTest::keyRelease(windows.space_frm.get(), Qt::Key_Right);
  // With the focus on the window itself, the release puts the step back to 20 and stops the can.
  QCOMPARE(windows.world().KeyStep, 20);
  QCOMPARE(windows.world().CanDX, 0);
}

void InputTest::gameKeysAreTakenInADialogOpenedFromTheMenu() {
  Windows windows;
  StartHeldGame(windows);
  bool fired = false;
  const auto watch = WhenModalOpens([&](QWidget* modal) {
    // Sent to whichever widget has the focus inside the dialog, the place where a key would
    // normally be lost to the game.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Read before the dialog is closed, while it is certain that the key was taken behind an open
    // dialog.
    fired = windows.world().FireRequested;
    modal->close();
    return false;
  });
  windows.space_frm->AboutClick();
  QVERIFY(fired);
}

void InputTest::mousePushBackBand_data() {
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("push");
  // The rows stand on both sides of each limit: 19 pushes right by 20, 20 and 549 do nothing, 550
  // pushes left by 20.
  QTest::newRow("left band") << 19 << 20;
  QTest::newRow("left edge of the middle") << 20 << 0;
  QTest::newRow("right edge of the middle") << 549 << 0;
  QTest::newRow("right band") << 550 << -20;
  // While a button is held, Qt goes on sending moves from outside the widget, so x can be negative
  // or beyond the width. The event sent here carries only the position, not the button.
  QTest::newRow("held button, left of the field") << -30 << 20;
  QTest::newRow("held button, right of the field") << 600 << -20;
}

void InputTest::mousePushBackBand() {
  QFETCH(int, x);
  QFETCH(int, push);
  Windows windows;
  auto* playfield = windows.find<QWidget>("imgSpace");
  const QPoint start(300, 300);
  QCursor::setPos(start);
  // Makes sure that the platform lets a program move the pointer; without that the comparison
  // after the move would mean nothing.
  QCOMPARE(QCursor::pos(), start);
  MoveOverPlayfield(playfield, x);
  QCOMPARE(QCursor::pos(), start + QPoint(push, 0));
  // The can takes x as it comes, even -30 or 600, and even though no game has been started.
  QCOMPARE(windows.world().CanX, x);
}

void InputTest::mousePressFiresWithOrWithoutAGame() {
  Windows windows;
  QTest::mouseClick(windows.find<QWidget>("imgSpace"), Qt::RightButton, Qt::NoModifier,
                    QPoint(10, 10));
  // The request stays set because no timer runs without a game, so no tick uses it up.
  QVERIFY(windows.world().FireRequested);
  QVERIFY(!windows.world().GameRunning);
}

QTEST_MAIN(InputTest)
#include "input_test.moc"
