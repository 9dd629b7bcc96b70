// Under a real window manager (openbox, started by the test) the main window is first shown
// exactly in the middle of the screen, its frame counted, and the About box in the middle too,
// the first time: moved away, it opens again where it was left.

#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <functional>

#include "desktop/dialogs/about_box.h"
#include "private_desktop.h"
#include "window_fixture.h"

using zumbra::app::testing::NativeFrame;
using zumbra::app::testing::PrivateDesktop;
using zumbra::app::testing::WhenModalOpens;
using zumbra::app::testing::Windows;

namespace {

// Twice how far a frame's middle is from the screen's, along each axis: 1 when the room left
// over is odd, 0 otherwise for a window exactly centred.
QPoint OffCentre(const QRect& frame) {
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  return QPoint(2 * frame.x() + frame.width() - 2 * room.x() - room.width(),
                2 * frame.y() + frame.height() - 2 * room.y() - room.height());
}

bool Centred(const QRect& frame, int pixels_off = 0) {
  const QPoint off = OffCentre(frame);
  const int most = 1 + 2 * pixels_off;
  return qAbs(off.x()) <= most && qAbs(off.y()) <= most;
}

// openbox may frame a box a moment before it places it: the frame once `placed` holds, or the
// last one seen when it never does.
QRect PlacedFrame(QWidget* window, const std::function<bool(const QRect&)>& placed) {
  QRect frame;
  const auto seen = [&] {
    frame = NativeFrame(window);
    return placed(frame);
  };
  return QTest::qWaitFor(seen, 10000) ? frame : NativeFrame(window);
}

}  // namespace

class WindowPlacementTest : public QObject {
  Q_OBJECT

 private slots:
  void mainWindowIsCentredWithItsFrame();
  void aboutBoxIsCentredOnTheScreen();
  void aboutBoxOpensAgainWhereItWasLeft();
};

void WindowPlacementTest::mainWindowIsCentredWithItsFrame() {
  Windows windows;
  QVERIFY(QTest::qWaitForWindowExposed(windows.space_frm.get()));
  QVERIFY(QTest::qWaitFor([&] {
    return windows.space_frm->frameGeometry() != windows.space_frm->geometry();
  }));
  // The frame is the window manager's own window, read from the X server.
  QTRY_VERIFY2(Centred(NativeFrame(windows.space_frm.get())),
               qPrintable(QString("frame %1,%2 %3x%4")
                              .arg(NativeFrame(windows.space_frm.get()).x())
                              .arg(NativeFrame(windows.space_frm.get()).y())
                              .arg(NativeFrame(windows.space_frm.get()).width())
                              .arg(NativeFrame(windows.space_frm.get()).height())));
}

void WindowPlacementTest::aboutBoxIsCentredOnTheScreen() {
  Windows windows;
  QVERIFY(QTest::qWaitForWindowExposed(windows.space_frm.get()));
  QRect frame;
  const auto watch = WhenModalOpens([&](QWidget* modal) {
    if (QTest::qWaitFor([&] { return modal->frameGeometry() != modal->geometry(); })) {
      frame = PlacedFrame(modal, [](const QRect& placed) { return Centred(placed, 1); });
    }
    windows.about_box()->accept();
    return false;
  });
  windows.space_frm->AboutClick();
  QVERIFY(!frame.isEmpty());
  // openbox's frame told in advance for a fixed-size dialog has a bottom edge 2 pixels taller
  // than the one it then draws.
  QVERIFY2(Centred(frame, 1), qPrintable(QString("frame %1,%2 %3x%4")
                                          .arg(frame.x()).arg(frame.y())
                                          .arg(frame.width()).arg(frame.height())));
}

void WindowPlacementTest::aboutBoxOpensAgainWhereItWasLeft() {
  Windows windows;
  QVERIFY(QTest::qWaitForWindowExposed(windows.space_frm.get()));
  QRect left_at;
  QRect opened_at;
  const auto watch = WhenModalOpens([&](QWidget* modal) {
    if (QTest::qWaitFor([&] { return modal->frameGeometry() != modal->geometry(); })) {
      if (left_at.isEmpty()) {
        // Moved only once openbox has placed it, so its placing cannot pass for the move.
        const QRect centred =
            PlacedFrame(modal, [](const QRect& placed) { return Centred(placed, 1); });
        modal->move(modal->pos() + QPoint(60, 40));
        // Closed only once Qt has heard where the box went, as a player's box would be: an
        // answer of openbox's about its first place, read late, would take Qt back there.
        const auto moved = [&] {
          const QRect now = NativeFrame(modal);
          return now != centred && modal->frameGeometry().topLeft() == now.topLeft();
        };
        if (QTest::qWaitFor(moved, 10000)) left_at = NativeFrame(modal);
      } else {
        opened_at = PlacedFrame(modal, [&](const QRect& placed) { return placed == left_at; });
      }
    }
    windows.about_box()->accept();
    return true;
  });
  windows.space_frm->AboutClick();
  QVERIFY(!left_at.isEmpty());
  // The watch sees the box closed before it opens again: one more of its looks at least.
  QSignalSpy looked(watch.get(), &QTimer::timeout);
  QVERIFY(looked.wait(10000));
  windows.space_frm->AboutClick();
  QVERIFY(!opened_at.isEmpty());
  QCOMPARE(opened_at, left_at);
}

int main(int argc, char** argv) {
  PrivateDesktop desktop;
  if (!desktop.Ready()) {
    std::puts("SKIP   : WindowPlacementTest needs Xvfb and openbox");
    return 0;
  }
  QApplication application(argc, argv);
  WindowPlacementTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "window_placement_test.moc"
