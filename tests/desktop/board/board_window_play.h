#pragma once
// What the window's board tests do as a player: opt in before the window starts, and play a
// scripted game of moves and shots that the test ticks itself.

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <cstdio>
#include <functional>

#include "desktop/dialogs/error_dialog.h"
#include "desktop/files/player_settings.h"
#include "desktop/window/application.h"
#include "private_desktop.h"
#include "window_fixture.h"

namespace zumbra::app::testing {

// The settings a player who opted in has, written before the window reads them.
inline std::function<void(const QString&)> OptedIn(const BoardChoice& choice) {
  return [choice](const QString& home) {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home);
    zumbra::app::PlayerSettings settings;
    settings.board = choice;
    zumbra::app::SavePlayerSettings(settings);
  };
}

inline void SendMouse(QWidget* playfield, QEvent::Type type, int x) {
  const QPointF local(x, 300);
  QMouseEvent event(type, local, playfield->mapToGlobal(local),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(playfield, &event);
}

// A board's daily swarm changes at midnight UTC: a test that plays today's swarm first waits
// out a day's last two minutes, so that it never meets one.
inline void ClearOfMidnight() {
  constexpr qint64 kDay = 24 * 60 * 60, kSpan = 120;
  const qint64 left = kDay - QDateTime::currentSecsSinceEpoch() % kDay;
  if (left < kSpan) QTest::qSleep(static_cast<int>((left + 1) * 1000));
}

// Moves and shots in the game running, ticked by the test; returns the score the window
// shows.
inline int PlayTicks(Windows& windows, int ticks) {
  auto* playfield = windows.find<QWidget>("imgSpace");
  windows.space_frm->Timer1().stop();
  for (int t = 1; t <= ticks && windows.world().GameRunning; ++t) {
    SendMouse(playfield, QEvent::MouseMove, 40 + (t * 37) % 490);
    if (t % 3 == 0) {
      SendMouse(playfield, QEvent::MouseButtonPress, 40 + (t * 37) % 490);
      SendMouse(playfield, QEvent::MouseButtonRelease, 40 + (t * 37) % 490);
    }
    windows.space_frm->Driver().Tick();
  }
  return windows.find<QLabel>("pnlScore")->text().mid(7).toInt();
}

// The same in a new game of the player's own.
inline int PlayScripted(Windows& windows, int ticks) {
  QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
  return PlayTicks(windows, ticks);
}

// A board test's main: the window on a desktop of its own, with the program's application
// object and error handler; skipped, saying what `test_name` needs, without Xvfb or openbox.
template <class Test>
int RunOnPrivateDesktop(int argc, char** argv, const char* test_name) {
  PrivateDesktop desktop;
  if (!desktop.Ready()) {
    std::printf("SKIP   : %s needs Xvfb and openbox\n", test_name);
    return 0;
  }
  zumbra::app::ZumbraApplication application(argc, argv);
  zumbra::app::InstallExceptionHandler();
  Test test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace zumbra::app::testing
