// The main window as the player meets it: every control where the layout puts it, the state
// right after start-up, and New Game, Pause and the menu commands doing what they say.

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "desktop/dialogs/help_window.h"
#include "desktop/window/playfield_view.h"
#include "gfx/surface.h"
#include "window_fixture.h"

using zumbra::app::testing::WhenModalOpens;
using zumbra::app::testing::Windows;

// Most tests build a complete Windows fixture, act on it by key, click or direct call, and compare
// the window with the game's world, its timer and the cursor confinement. Those three have to
// change together: New Game starts ticks and confines the cursor, while pausing, ending or closing
// undoes both. Dialogs opened by a command block the caller, so tests that open one register a
// watcher first. The menu test builds the main window alone, because the fixture's start-up would
// already have changed the option marks.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void controlsSitWhereTheLayoutPutsThem_data();
  void controlsSitWhereTheLayoutPutsThem();
  void clientAreaIsBelowTheMenuBar();
  void captionsTooltipsAndFonts();
  void menuItemsCaptionsShortcutsAndChecks_data();
  void menuItemsCaptionsShortcutsAndChecks();
  void startUpLeavesTheCanOnABlackField();
  void startUpState();
  void noSoundDeviceIsToldOnSoundAndMusic();
  void newGameStartsTicksAndConfines();
  void pauseStopsAndResumesTheTicks();
  void pauseWithNoGameRunsTheGameOverAtOnce();
  void pausedGameSaysSoOverTheFrozenField();
  void aboutDuringAGameLetsTheGameGoOn();
  void dialogsAreMadeOnlyWhenFirstWanted();
  void closingDuringAGameStopsEverything();
};

void MainWindowTest::controlsSitWhereTheLayoutPutsThem_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("geometry");
  // geometry() is relative to the parent widget, so rectangles of controls with different parents
  // are not in one common system.
  QTest::newRow("Panel1") << "Panel1" << QRect(8, 0, 585, 401);
  QTest::newRow("imgSpace") << "imgSpace" << QRect(8, 8, 569, 385);
  QTest::newRow("pnlScore") << "pnlScore" << QRect(8, 408, 121, 25);
  QTest::newRow("btnNew") << "btnNew" << QRect(368, 408, 105, 25);
  QTest::newRow("btnExit") << "btnExit" << QRect(488, 408, 105, 25);
  QTest::newRow("pnlLifeDisplay") << "pnlLifeDisplay" << QRect(144, 408, 121, 25);
  // The five can pictures stand 12 apart and are 9 wide, at x 48, 60, 72, 84 and 96.
  for (int i = 0; i < 5; ++i) {
    const QByteArray name = "Life" + QByteArray::number(i + 1);
    QTest::newRow(name) << QString(name) << QRect(48 + 12 * i, 3, 9, 17);
  }
}

void MainWindowTest::controlsSitWhereTheLayoutPutsThem() {
  QFETCH(QString, name);
  QFETCH(QRect, geometry);
  Windows windows;
  auto* control = windows.space_frm->findChild<QWidget*>(name);
  QVERIFY(control);
  QCOMPARE(control->geometry(), geometry);
}

void MainWindowTest::clientAreaIsBelowTheMenuBar() {
  Windows windows;
  QWidget* client = windows.space_frm->centralWidget();
  QCOMPARE(client->size(), QSize(602, 434));
  // The menu bar's height depends on style and font, so it is read from the window instead of
  // being written here as a number.
  QCOMPARE(client->y(), windows.space_frm->menuBar()->height());
  // Resizing moves and stretches nothing.
  windows.space_frm->resize(800, 600);
  // Gives the event loop time to deliver the resize before the positions are compared.
  QTest::qWait(20);
  QCOMPARE(windows.find<QWidget>("imgSpace")->size(), QSize(569, 385));
  QCOMPARE(windows.find<QWidget>("btnExit")->pos(), QPoint(488, 408));
}

void MainWindowTest::captionsTooltipsAndFonts() {
  Windows windows;
  QCOMPARE(windows.space_frm->windowTitle(), QString("Zumbra"));
  QCOMPARE(windows.find<QLabel>("pnlScore")->text(), QString("Score: 0"));
  QCOMPARE(windows.find<QLabel>("pnlScore")->alignment(), Qt::AlignCenter);
  QCOMPARE(windows.find<QLabel>("pnlLifeDisplay")->text(), QString(" Cans:"));
  QCOMPARE(windows.find<QLabel>("pnlLifeDisplay")->toolTip(), QString("Insecticide Remaining"));
  // text() keeps the ampersand, which marks the letter used with Alt: N here and x for Exit.
  QCOMPARE(windows.find<QPushButton>("btnNew")->text(), QString("&New Game"));
  QCOMPARE(windows.find<QPushButton>("btnNew")->toolTip(), QString("Click here to start."));
  QCOMPARE(windows.find<QPushButton>("btnExit")->text(), QString("E&xit"));
  QCOMPARE(windows.find<QPushButton>("btnExit")->toolTip(), QString("Click here to quit."));
  const QFont font = windows.find<QPushButton>("btnNew")->font();
  // A font set in points would report -1 here, so this also checks that the size was given in
  // pixels.
  QCOMPARE(font.pixelSize(), 13);
  QVERIFY(font.bold());
  // QFontInfo names the font really in use, not the one asked for, so this fails where a
  // substitute has been taken.
  QCOMPARE(QFontInfo(font).family(), QString("Liberation Sans"));
  QCOMPARE(windows.find<QWidget>("imgSpace")->cursor().shape(), Qt::SizeHorCursor);
  // The window's icon comes at several sizes, the program icon's pixels as whole squares.
  const QIcon icon = windows.space_frm->windowIcon();
  QCOMPARE(icon.availableSizes(),
           QList<QSize>({QSize(32, 32), QSize(64, 64), QSize(128, 128), QSize(256, 256)}));
  const QImage small = icon.pixmap(QSize(32, 32)).toImage();
  const QImage large = icon.pixmap(QSize(128, 128)).toImage();
  // At four times the size, pixel (13, 20) becomes the square from (52, 80) to (55, 83). The probe
  // at (55, 81) lies on its edge, where a smoothed picture would show a blend.
  QCOMPARE(large.pixel(4 * 13 + 3, 4 * 20 + 1), small.pixel(13, 20));
  QVERIFY(!windows.find<QLabel>("Life1")->pixmap().isNull());
  QCOMPARE(windows.find<QLabel>("Life1")->pixmap().size(), QSize(9, 17));
}

void MainWindowTest::menuItemsCaptionsShortcutsAndChecks_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QKeySequence>("shortcut");
  QTest::addColumn<bool>("checkable");
  QTest::addColumn<bool>("checked");
  QTest::addColumn<int>("helpContext");
  QTest::newRow("New") << "New"
                       << "&New Game" << QKeySequence(Qt::Key_F2) << false << false << 4000;
  QTest::newRow("High") << "High"
                        << "H&igh Scores..." << QKeySequence() << false << false << 4000;
  // Pause can be checked but starts unchecked; Sound and Music below start checked.
  QTest::newRow("Pause") << "Pause"
                         << "&Pause" << QKeySequence(Qt::Key_F3) << true << false << 4000;
  QTest::newRow("Exit1") << "Exit1"
                         << "E&xit" << QKeySequence() << false << false << 4000;
  QTest::newRow("Sound") << "Sound"
                         << "&Sound" << QKeySequence() << true << true << 5000;
  QTest::newRow("Music") << "Music"
                         << "Music" << QKeySequence() << true << true << 5000;
  // The only row with context 1, the contents page; the other items name the topic that describes
  // them.
  QTest::newRow("HelpTopics") << "HelpTopics"
                              << "Help &Topics..." << QKeySequence(Qt::Key_F1) << false << false
                              << 1;
  QTest::newRow("About") << "About"
                         << "&About Zumbra..." << QKeySequence() << false << false << 1000;
}

void MainWindowTest::menuItemsCaptionsShortcutsAndChecks() {
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(QKeySequence, shortcut);
  QFETCH(bool, checkable);
  QFETCH(bool, checked);
  QFETCH(int, helpContext);
  // No sound files in the test folder would clear the option marks; judge them before that.
  zumbra::game::Random random;
  // Made without the fixture, so the marks are still those set by the constructor and the loaded
  // settings.
  zumbra::app::TSpaceFrm space_frm(random, ZUMBRA_HELP_FILE, zumbra::app::LoadPlayerSettings());
  auto* item = space_frm.findChild<QAction*>(name);
  QVERIFY(item);
  QCOMPARE(item->text(), caption);
  QCOMPARE(item->shortcut(), shortcut);
  QCOMPARE(item->isCheckable(), checkable);
  QCOMPARE(item->isChecked(), checked);
  // A missing property would read as 0, which no row expects, so a forgotten context fails too.
  QCOMPARE(item->property("helpContext").toInt(), helpContext);
}

void MainWindowTest::startUpLeavesTheCanOnABlackField() {
  Windows windows;
  const QImage shown = windows.find<QWidget>("imgSpace")->grab().toImage();
  // The picture is counted in device pixels, so this size holds only at a zoom of one.
  QCOMPARE(shown.size(), QSize(569, 385));
  int lit_inside = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      // The mask drops the top byte, so that only red, green and blue decide.
      const bool black = (shown.pixel(x, y) & 0xFFFFFF) == 0;
      // A box 40 wide and 60 high around the can's centre at (284, 350): 284 - 20 = 264 and 350 -
      // 30 = 320. The far limits 304 and 380 are excluded.
      const bool in_can = x >= 264 && x < 304 && y >= 320 && y < 380;
      if (!in_can && !black) QFAIL(qPrintable(QString("lit pixel at %1,%2").arg(x).arg(y)));
      if (in_can && !black) ++lit_inside;
    }
  }
  // More than 100 of the box's 2400 pixels must be lit, so a few stray dots do not pass for a can.
  QVERIFY(lit_inside > 100);
  // The window shows the playfield surface unchanged, pixel for pixel.
  const auto& surface = windows.space_frm->Playfield();
  // Compares one pixel only, the can's centre.
  QCOMPARE(shown.pixel(284, 350) & 0xFFFFFF, surface.PixelAt(284, 350) & 0xFFFFFF);
}

void MainWindowTest::startUpState() {
  Windows windows;
  auto& world = windows.world();
  // The same centre on which the box of the black field test is built.
  QCOMPARE(world.CanX, 284);
  QCOMPARE(world.CanY, 350);
  QCOMPARE(world.BeeScoreTable[5], 320);
  QVERIFY(!world.GameRunning);
  QVERIFY(!windows.space_frm->Timer1().isActive());
  for (int i = 0; i < 5; ++i) {
    // Life1 to Life3 show and Life4 and Life5 are hidden, which matches the three cans a new game
    // starts with.
    QCOMPARE(windows.find<QLabel>(qPrintable(QString("Life%1").arg(i + 1)))->isVisible(), i < 3);
  }
  QVERIFY(!windows.space_frm->findChild<QAction*>("Pause")->isChecked());
  // The test folder has no sound files, so both option marks are cleared.
  QVERIFY(!windows.space_frm->findChild<QAction*>("Sound")->isChecked());
  QVERIFY(!windows.space_frm->findChild<QAction*>("Music")->isChecked());
  // This is the focus of the whole application, so the window must also be active.
  QCOMPARE(QApplication::focusWidget(), windows.find<QWidget>("btnNew"));
  QVERIFY(!windows.space_frm->Confinement().Confined());
}

// With the sound device the test runs on, the two items carry no tooltip; with none, they say
// why they stay unchecked.
void MainWindowTest::noSoundDeviceIsToldOnSoundAndMusic() {
  for (const bool device : {true, false}) {
    const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
    // SDL cannot open a driver it does not know, which stands in for a machine without a sound
    // device.
    if (!device) qputenv("SDL_AUDIODRIVER", "no-such-driver");
    Windows windows;
    // Put back as soon as the fixture is built, so the false driver name is in force only during
    // its start-up.
    qputenv("SDL_AUDIODRIVER", driver);
    for (const char* name : {"Sound", "Music"}) {
      auto* item = windows.space_frm->findChild<QAction*>(name);
      // Unchecked in both rounds, because the test folder has no sound files. Only the tooltip
      // tells the two cases apart.
      QVERIFY(!item->isChecked());
      QCOMPARE(item->toolTip().contains("no sound device"), !device);
    }
  }
}

void MainWindowTest::newGameStartsTicksAndConfines() {
  Windows windows;
  // Set up before the click so that the first tick is counted as well.
  QSignalSpy ticks(&windows.space_frm->Timer1(), &QTimer::timeout);
  QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
  QVERIFY(windows.world().GameRunning);
  QCOMPARE(windows.world().CansLeft, 3);
  QVERIFY(windows.space_frm->Timer1().isActive());
  QCOMPARE(windows.space_frm->Timer1().interval(), 100);
  QVERIFY(windows.space_frm->Confinement().Confined());
  // The cursor is held within the outer frame, title bar included, and not just the client area.
  QCOMPARE(windows.space_frm->Confinement().Rectangle(), windows.space_frm->frameGeometry());
  QVERIFY(ticks.wait(10000));
  // Several ticks show that the timer repeats and does not fire just once.
  QTRY_VERIFY(ticks.count() >= 3);
  // F2 starts a game afresh.
  windows.world().Score = 1234;
  QTest::keyClick(windows.space_frm.get(), Qt::Key_F2);
  // The 1234 set just above is gone, so F2 started afresh and did not merely carry on.
  QCOMPARE(windows.world().Score, 0);
}

void MainWindowTest::pauseStopsAndResumesTheTicks() {
  Windows windows;
  auto& frm = *windows.space_frm;
  auto* pause = frm.findChild<QAction*>("Pause");
  QTest::keyClick(&frm, Qt::Key_F2);
  QTest::keyClick(&frm, Qt::Key_F3);
  QVERIFY(pause->isChecked());
  QVERIFY(!frm.Timer1().isActive());
  QVERIFY(!frm.Confinement().Confined());
  // A paused game still counts as running; only its ticks and the confinement stop.
  QVERIFY(windows.world().GameRunning);
  const auto world_before = windows.world().BeeY[0];
  // At 100 ms a tick, 250 ms would allow at least two ticks if the timer were still going.
  QTest::qWait(250);
  QCOMPARE(windows.world().BeeY[0], world_before);
  // The same command resumes the game: the mark goes, and ticks and confinement come back
  // together.
  pause->trigger();
  QVERIFY(!pause->isChecked());
  QVERIFY(frm.Timer1().isActive());
  QVERIFY(frm.Confinement().Confined());
}

void MainWindowTest::pausedGameSaysSoOverTheFrozenField() {
  Windows windows;
  auto& frm = *windows.space_frm;
  auto* view = windows.find<zumbra::app::PlayfieldView>("imgSpace");
  // Searches the 80 by 30 pixels around the centre for one pure white pixel. For a picture of 569
  // by 385 that is x 244 to 323 and y 177 to 206; QRect's right() and bottom() still belong to it,
  // hence the <= in the loops.
  const auto white_in_the_middle = [view] {
    const QImage shown = view->grab().toImage();
    const QRect middle(shown.width() / 2 - 40, shown.height() / 2 - 15, 80, 30);
    for (int y = middle.top(); y <= middle.bottom(); ++y) {
      for (int x = middle.left(); x <= middle.right(); ++x) {
        if (shown.pixel(x, y) == qRgb(255, 255, 255)) return true;
      }
    }
    return false;
  };
  frm.Game().PauseClick();
  // Without a game, Pause must not put the view into its paused look.
  QVERIFY2(!view->Paused(), "no game, nothing paused to tell about");

  frm.NewClick();
  // Rules out white that was there already, so that white found after the pause must come from the
  // notice.
  QVERIFY(!white_in_the_middle());
  frm.Game().PauseClick();
  QVERIFY(view->Paused());
  const zumbra::gfx::Surface frozen = frm.Playfield();
  QVERIFY(white_in_the_middle());
  for (int y = 0; y < frozen.Height(); ++y) {
    for (int x = 0; x < frozen.Width(); ++x) {
      // The notice may be drawn by the view only. If it were drawn into the game's surface, it
      // would remain in the picture after the pause.
      if (frm.Playfield().PixelAt(x, y) != frozen.PixelAt(x, y)) QFAIL("the game's frame changed");
    }
  }
  frm.Game().PauseClick();
  QVERIFY(!view->Paused());
  // The notice has to vanish with the pause itself, before any further tick redraws the field.
  QVERIFY(!white_in_the_middle());
}

void MainWindowTest::pauseWithNoGameRunsTheGameOverAtOnce() {
  Windows windows;
  QStringList seen;
  const auto watch = WhenModalOpens([&seen](QWidget* modal) {
    seen << modal->objectName();
    modal->close();
    // Goes on watching after the first box, since the end of a game may open the high-score table
    // after its message.
    return true;
  });
  auto* pause = windows.space_frm->findChild<QAction*>("Pause");
  pause->trigger();
  // The first trigger pauses and the second resumes, which starts the timer although no game is
  // running. The next tick then ends the game.
  pause->trigger();
  // No event loop has run since the triggers, so the timer is seen before its first tick. The QTRY
  // line below lets that tick happen.
  QVERIFY(windows.space_frm->Timer1().isActive());
  QVERIFY(windows.space_frm->Confinement().Confined());
  QTRY_VERIFY(seen.contains("GameOverBox"));
  QTRY_VERIFY(!windows.space_frm->Timer1().isActive());
  QVERIFY(!windows.space_frm->Confinement().Confined());
}

void MainWindowTest::aboutDuringAGameLetsTheGameGoOn() {
  Windows windows;
  QTest::keyClick(windows.space_frm.get(), Qt::Key_F2);
  bool ticking_behind = false;
  const auto watch = WhenModalOpens([&](QWidget* modal) {
    if (modal != windows.about_box()) return true;
    // The spy is made while the box is open, so it counts only ticks that arrive behind it. wait()
    // runs the event loop inside the callback, for at most ten seconds.
    QSignalSpy ticks(&windows.space_frm->Timer1(), &QTimer::timeout);
    ticking_behind = ticks.wait(10000);
    // Enter closes the box; until then AboutClick below does not return.
    QTest::keyClick(modal, Qt::Key_Return);
    return false;
  });
  windows.space_frm->AboutClick();
  QVERIFY(ticking_behind);
  QVERIFY(windows.world().GameRunning);
  QVERIFY(windows.space_frm->Timer1().isActive());
}

// The start does not wait for boxes the player may never open; once made, each is kept.
void MainWindowTest::dialogsAreMadeOnlyWhenFirstWanted() {
  Windows windows;
  // Searched among the window's children by type, so a box made early is found even if it was not
  // shown.
  QVERIFY(!windows.space_frm->findChild<zumbra::app::TAboutBox*>());
  QVERIFY(!windows.space_frm->findChild<zumbra::scores::THighScores*>());
  const auto watch = WhenModalOpens([](QWidget* modal) {
    qobject_cast<QDialog*>(modal)->reject();
    // Stays on watch because one watcher has to close all four boxes opened below.
    return true;
  });
  windows.space_frm->AboutClick();
  windows.space_frm->HighClick();
  QCOMPARE(windows.space_frm->findChildren<zumbra::app::TAboutBox*>().size(), 1);
  QCOMPARE(windows.space_frm->findChildren<zumbra::scores::THighScores*>().size(), 1);
  windows.space_frm->AboutClick();
  windows.space_frm->HighClick();
  // Still one of each after the second opening: the first box was used again, neither replaced nor
  // joined by another.
  QCOMPARE(windows.space_frm->findChildren<zumbra::app::TAboutBox*>().size(), 1);
  QCOMPARE(windows.space_frm->findChildren<zumbra::scores::THighScores*>().size(), 1);
}

void MainWindowTest::closingDuringAGameStopsEverything() {
  Windows windows;
  QTest::keyClick(windows.space_frm.get(), Qt::Key_F2);
  windows.space_frm->close();
  // The fixture still owns the closed window, so its timer and confinement can be asked
  // afterwards.
  QVERIFY(!windows.space_frm->Timer1().isActive());
  QVERIFY(!windows.space_frm->Confinement().Confined());
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
