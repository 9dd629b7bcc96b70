// On a real X server the cursor is really held in the main window while a game runs: the hold
// pulls the pointer in and keeps every other client from grabbing it, and it is gone after
// Pause, at game over and on closing, and comes back after a menu was opened and closed.

#include <xcb/xcb.h>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#include "window_fixture.h"

using zumbra::app::testing::WhenModalOpens;
using zumbra::app::testing::Windows;

namespace {

// A second client on the same display, as another program would be.
class OtherClient {
 public:
  OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  }
  ~OtherClient() { xcb_disconnect(connection_); }

  // Whether some other client holds the pointer: our own grab attempt is then refused.
  bool PointerHeldElsewhere() {
    // The program's requests travel on its own connection: let the server finish them first.
    QGuiApplication::sync();
    const auto cookie = xcb_grab_pointer(connection_, 0, root_, 0, XCB_GRAB_MODE_ASYNC,
                                         XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
    auto* reply = xcb_grab_pointer_reply(connection_, cookie, nullptr);
    const bool held = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
      xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
      Sync();
    }
    std::free(reply);
    return held;
  }

  // Moves the pointer to (x, y) of the screen. Another client's warp is not held back by the
  // grab; the grabbing program's own moves are.
  void WarpTo(int x, int y) {
    xcb_warp_pointer(connection_, XCB_NONE, root_, 0, 0, 0, 0, static_cast<std::int16_t>(x),
                     static_cast<std::int16_t>(y));
    Sync();
  }

  QPoint Pointer() {
    auto* reply =
        xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr);
    const QPoint at = reply ? QPoint(reply->root_x, reply->root_y) : QPoint(-1, -1);
    std::free(reply);
    return at;
  }

  // Where the pointer ends up when the program itself moves it to (x, y).
  QPoint AfterProgramMovesTo(int x, int y) {
    QCursor::setPos(x, y);
    QGuiApplication::sync();
    return Pointer();
  }

 private:
  // A round trip: the server has carried out everything sent before it.
  void Sync() {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
};

}  // namespace

class ConfinementX11Test : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void heldDuringAGameAndFreedByPause();
  void heldAgainAfterAMenuClosed();
  void freedAtGameOverBeforeTheMessage();
  void freedOnClose();
};

void ConfinementX11Test::initTestCase() {
  if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != "xcb") {
    QSKIP("needs an X server (DISPLAY) and the xcb platform");
  }
}

void ConfinementX11Test::heldDuringAGameAndFreedByPause() {
  Windows windows;
  OtherClient other;
  QVERIFY(!other.PointerHeldElsewhere());
  other.WarpTo(0, 0);
  windows.space_frm->NewClick();
  QVERIFY(windows.space_frm->Confinement().Native());
  QVERIFY(other.PointerHeldElsewhere());
  const QRect held = windows.space_frm->frameGeometry();
  QVERIFY2(held.contains(other.Pointer()), "the grab pulls the pointer into the window");

  windows.space_frm->Game().PauseClick();
  QVERIFY(!other.PointerHeldElsewhere());
  QCOMPARE(other.AfterProgramMovesTo(2, 3), QPoint(2, 3));

  windows.space_frm->Game().PauseClick();
  QVERIFY(other.PointerHeldElsewhere());
  QVERIFY(held.contains(other.Pointer()));
}

void ConfinementX11Test::heldAgainAfterAMenuClosed() {
  Windows windows;
  OtherClient other;
  windows.space_frm->NewClick();
  auto* menu = windows.space_frm->findChild<QMenu*>("GameMenu");
  menu->popup(windows.space_frm->mapToGlobal(QPoint(20, 20)));
  QTRY_VERIFY(menu->isVisible());
  QTest::qWait(50);
  menu->close();
  QTRY_VERIFY(other.PointerHeldElsewhere());
}

void ConfinementX11Test::freedAtGameOverBeforeTheMessage() {
  Windows windows;
  OtherClient other;
  windows.space_frm->NewClick();
  windows.world().CansLeft = 0;
  windows.world().Score = 0;
  int held_while_message = -1;
  const auto watch = WhenModalOpens([&](QWidget* modal) {
    if (!qobject_cast<QMessageBox*>(modal)) return true;
    held_while_message = other.PointerHeldElsewhere() ? 1 : 0;
    modal->close();
    return false;
  });
  QTRY_VERIFY(held_while_message != -1);
  QCOMPARE(held_while_message, 0);
  QVERIFY(!other.PointerHeldElsewhere());
}

void ConfinementX11Test::freedOnClose() {
  OtherClient other;
  {
    Windows windows;
    windows.space_frm->NewClick();
    QVERIFY(other.PointerHeldElsewhere());
    windows.space_frm->close();
    QVERIFY(!other.PointerHeldElsewhere());
  }
  QVERIFY(!other.PointerHeldElsewhere());
}

int main(int argc, char** argv) {
  // Without an X server the application object itself cannot be made.
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::puts("SKIP   : ConfinementX11Test needs an X server (DISPLAY)");
    return 0;
  }
  QApplication application(argc, argv);
  ConfinementX11Test test;
  return QTest::qExec(&test, argc, argv);
}
#include "confinement_x11_test.moc"
