// Zoom, full screen and the kept settings as the player meets them in the window: the Options
// menu offers them, a new zoom is saved and starts the program again only between games, full
// screen comes and goes in place with F11 or Escape, and Sound and Music come back as the
// player left them.

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "desktop/files/player_settings.h"
#include "desktop/window/window_modes.h"
#include "window_fixture.h"

using zumbra::app::LoadPlayerSettings;
using zumbra::app::PlayerSettings;
using zumbra::app::SavePlayerSettings;
using zumbra::app::testing::Windows;

namespace {

// The sound files beside the program, so the switches are the player's and not forced off.
void CopyMediaFiles(const QString& folder) {
  for (const char* name : {"zusnd1.wav", "zusnd2.wav", "flight.mid"}) {
    QFile::copy(QString(ZUMBRA_MEDIA_DIR "/") + name, folder + "/" + name);
  }
}

QAction* Item(Windows& windows, const char* name) {
  return windows.find<QAction>(name);
}

}  // namespace

class WindowModesTest : public QObject {
  Q_OBJECT

 private slots:
  void optionsMenuOffersZoomAndFullScreen();
  void newZoomIsSavedAndStartsAgainOnlyBetweenGames();
  void fullScreenComesAndGoesInPlace();
  void soundAndMusicComeBackAsLeft();
};

void WindowModesTest::optionsMenuOffersZoomAndFullScreen() {
  Windows windows;
  auto* zoom = windows.find<QMenu>("ZoomMenu");
  QVERIFY(zoom);
  QCOMPARE(zoom->title(), QString("&Zoom"));
  for (int factor = 1; factor <= 4; ++factor) {
    QAction* item = Item(windows, qPrintable(QString("Zoom%1").arg(factor)));
    QVERIFY(item);
    QCOMPARE(item->text(), QString("&%1\u00d7").arg(factor));
    QCOMPARE(item->isChecked(), factor == 1);
  }
  QAction* full_screen = Item(windows, "FullScreen");
  QCOMPARE(full_screen->text(), QString("&Full Screen"));
  QCOMPARE(full_screen->shortcut(), QKeySequence(Qt::Key_F11));
}

void WindowModesTest::newZoomIsSavedAndStartsAgainOnlyBetweenGames() {
  Windows windows;
  int restarts = 0;
  windows.space_frm->Modes().SetRestart([&] { ++restarts; });
  auto* zoom = windows.find<QMenu>("ZoomMenu");
  windows.space_frm->NewClick();
  emit zoom->aboutToShow();
  QVERIFY2(!Item(windows, "Zoom2")->isEnabled(), "no new zoom during a game");
  QVERIFY(!Item(windows, "Zoom1")->isEnabled());

  windows.world().GameRunning = false;
  emit zoom->aboutToShow();
  QVERIFY(Item(windows, "Zoom1")->isEnabled());
  windows.space_frm->Modes().ChooseZoom(1);
  QCOMPARE(restarts, 0);
  windows.space_frm->Modes().ChooseZoom(2);
  QCOMPARE(restarts, 1);
  QCOMPARE(LoadPlayerSettings().zoom, 2);
}

void WindowModesTest::fullScreenComesAndGoesInPlace() {
  Windows windows;
  const QRect windowed = windows.space_frm->geometry();
  Item(windows, "FullScreen")->trigger();
  QVERIFY(windows.space_frm->Modes().FullScreen());
  QTRY_VERIFY(windows.space_frm->isFullScreen());
  QVERIFY(!windows.space_frm->menuBar()->isVisible());
  QVERIFY(LoadPlayerSettings().full_screen);
  // The game's content sits in the middle, at its own size.
  auto* client = windows.find<QWidget>("ClientArea");
  QCOMPARE(client->size(), QSize(zumbra::app::kClientWidth, zumbra::app::kClientHeight));
  QTRY_COMPARE(client->geometry().center(), windows.space_frm->centralWidget()->rect().center());
  QCOMPARE(windows.space_frm->Modes().HoldRectangle(),
           QRect(client->mapToGlobal(QPoint(0, 0)), client->size()));

  QTest::keyClick(windows.space_frm.get(), Qt::Key_Escape);
  QVERIFY(!windows.space_frm->Modes().FullScreen());
  QTRY_VERIFY(!windows.space_frm->isFullScreen());
  QVERIFY(windows.space_frm->menuBar()->isVisible());
  QCOMPARE(windows.space_frm->centralWidget(), client);
  QTRY_COMPARE(windows.space_frm->geometry().size(), windowed.size());
  QVERIFY(!LoadPlayerSettings().full_screen);
}

void WindowModesTest::soundAndMusicComeBackAsLeft() {
  QTemporaryDir folder;
  CopyMediaFiles(folder.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
  SavePlayerSettings(PlayerSettings{true, false, 1, false, {}, {}});
  {
    Windows windows(ZUMBRA_HELP_FILE, folder.path());
    QVERIFY(Item(windows, "Sound")->isChecked());
    QVERIFY2(!Item(windows, "Music")->isChecked(), "the last run's Music switch");
    Item(windows, "Sound")->trigger();
    Item(windows, "Music")->trigger();
  }
  QCOMPARE(LoadPlayerSettings(), (PlayerSettings{false, true, 1, false, {}, {}}));
  Windows again(ZUMBRA_HELP_FILE, folder.path());
  QVERIFY(!Item(again, "Sound")->isChecked());
  QVERIFY(Item(again, "Music")->isChecked());
}

QTEST_MAIN(WindowModesTest)
#include "window_modes_test.moc"
