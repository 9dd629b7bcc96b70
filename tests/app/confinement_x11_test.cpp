// On a real X server the cursor is really held in the main window while a game runs: no move
// takes it out, whether another program, the player's device or the game itself makes it, even
// after another program asked for the pointer; it is free again after Pause, at game over and on
// closing; and menus, dialogs and the game-over box still take real clicks meanwhile.

#include <xcb/xcb.h>
#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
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

  // Whether some other client holds the pointer: our own grab attempt is then refused. The
  // attempt names the root as its confine window: one naming none would lift the limits of the
  // grab it is refused by (see AskForThePointerWithoutLimits).
  bool PointerHeldElsewhere() { return AskForThePointer(root_) == XCB_GRAB_STATUS_ALREADY_GRABBED; }

  // What many programs do: ask for the pointer without a confine window. While the game holds
  // it the answer is a refusal, but the X server lifts the hold's limits all the same.
  int AskForThePointerWithoutLimits() { return AskForThePointer(XCB_NONE); }

  void WarpTo(QPoint to) {
    // As in AskForThePointer: the program's hold or release comes first.
    QGuiApplication::sync();
    xcb_warp_pointer(connection_, XCB_NONE, root_, 0, 0, 0, 0, static_cast<std::int16_t>(to.x()),
                     static_cast<std::int16_t>(to.y()));
    Sync();
  }

  QPoint Pointer() {
    auto* reply =
        xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr);
    const QPoint at = reply ? QPoint(reply->root_x, reply->root_y) : QPoint(-1, -1);
    std::free(reply);
    return at;
  }

 private:
  int AskForThePointer(xcb_window_t confine_to) {
    // The program's requests travel on its own connection: let the server finish them first.
    QGuiApplication::sync();
    const auto cookie =
        xcb_grab_pointer(connection_, 0, root_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                         confine_to, XCB_NONE, XCB_CURRENT_TIME);
    auto* reply = xcb_grab_pointer_reply(connection_, cookie, nullptr);
    const int status = reply ? reply->status : -1;
    if (status == XCB_GRAB_STATUS_SUCCESS) {
      xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
      Sync();
    }
    std::free(reply);
    return status;
  }

  // A round trip: the server has carried out everything sent before it.
  void Sync() {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
};

// Who moves the pointer: another program's warp, a device (XTest input through xdotool), or
// the game itself, as the push-back band does.
enum class Mover { kOtherProgram, kDevice, kGame };

bool HaveXdotool() {
  return !QStandardPaths::findExecutable("xdotool").isEmpty();
}

void Xdotool(const QStringList& arguments) {
  QCOMPARE(QProcess::execute("xdotool", arguments), 0);
}

// Moves the pointer towards `to`; the caller reads where it ended.
void Move(Mover mover, QPoint to, OtherClient& other) {
  switch (mover) {
    case Mover::kOtherProgram:
      other.WarpTo(to);
      break;
    case Mover::kDevice:
      QGuiApplication::sync();
      Xdotool({"mousemove", QString::number(to.x()), QString::number(to.y())});
      break;
    case Mover::kGame:
      QCursor::setPos(to);
      QGuiApplication::sync();
      break;
  }
}

// A real press and release at a point of the screen, through the X server.
void ClickAt(QPoint at) {
  Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

QPoint MenuTitleCentre(QMenuBar* bar, QMenu* menu) {
  return bar->mapToGlobal(bar->actionGeometry(menu->menuAction()).center());
}

QPoint ButtonCentre(const QWidget* button) {
  return button->mapToGlobal(button->rect().center());
}

}  // namespace

Q_DECLARE_METATYPE(Mover)

class ConfinementX11Test : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void heldDuringAGameAndFreedByPause();
  void movesFarOutsideEndInsideWhileHeld_data();
  void movesFarOutsideEndInsideWhileHeld();
  void heldAgainAfterAnotherProgramAskedForThePointer_data();
  void heldAgainAfterAnotherProgramAskedForThePointer();
  void heldAgainAfterAMenuClosed();
  void menusAndDialogsTakeClicksWhileHeld();
  void freedAtGameOverBeforeTheMessage();
  void gameOverBoxTakesAClick();
  void freedOnClose();

 private:
  static void AddMoverRows();
  static QPoint ScreenCorner(bool bottom_right);
};

void ConfinementX11Test::initTestCase() {
  if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != "xcb") {
    QSKIP("needs an X server (DISPLAY) and the xcb platform");
  }
}

void ConfinementX11Test::AddMoverRows() {
  QTest::addColumn<Mover>("mover");
  QTest::addColumn<bool>("bottom_right");
  for (const bool bottom_right : {false, true}) {
    const char* corner = bottom_right ? "bottom right" : "top left";
    QTest::addRow("other program, %s", corner) << Mover::kOtherProgram << bottom_right;
    QTest::addRow("device, %s", corner) << Mover::kDevice << bottom_right;
    QTest::addRow("game, %s", corner) << Mover::kGame << bottom_right;
  }
}

QPoint ConfinementX11Test::ScreenCorner(bool bottom_right) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  return bottom_right ? screen.bottomRight() : screen.topLeft();
}

void ConfinementX11Test::heldDuringAGameAndFreedByPause() {
  Windows windows;
  OtherClient other;
  QVERIFY(!other.PointerHeldElsewhere());
  other.WarpTo({0, 0});
  windows.space_frm->NewClick();
  QVERIFY(windows.space_frm->Confinement().Native());
  QVERIFY(other.PointerHeldElsewhere());
  const QRect held = windows.space_frm->frameGeometry();
  QVERIFY2(held.contains(other.Pointer()), "the grab pulls the pointer into the window");

  windows.space_frm->Game().PauseClick();
  QVERIFY(!other.PointerHeldElsewhere());

  windows.space_frm->Game().PauseClick();
  QVERIFY(other.PointerHeldElsewhere());
  QVERIFY(held.contains(other.Pointer()));
}

void ConfinementX11Test::movesFarOutsideEndInsideWhileHeld_data() {
  AddMoverRows();
}

void ConfinementX11Test::movesFarOutsideEndInsideWhileHeld() {
  QFETCH(Mover, mover);
  QFETCH(bool, bottom_right);
  if (mover == Mover::kDevice && !HaveXdotool()) QSKIP("needs xdotool");
  const QPoint corner = ScreenCorner(bottom_right);
  Windows windows;
  OtherClient other;
  windows.space_frm->NewClick();
  const QRect held = windows.space_frm->frameGeometry();
  QVERIFY(!held.contains(corner));

  Move(mover, corner, other);
  QVERIFY2(held.contains(other.Pointer()), "held during the game");

  windows.space_frm->Game().PauseClick();
  Move(mover, corner, other);
  QCOMPARE(other.Pointer(), corner);

  windows.space_frm->Game().PauseClick();
  QVERIFY2(held.contains(other.Pointer()), "held again when the pause ends");
  Move(mover, corner, other);
  QVERIFY(held.contains(other.Pointer()));
}

void ConfinementX11Test::heldAgainAfterAnotherProgramAskedForThePointer_data() {
  AddMoverRows();
}

void ConfinementX11Test::heldAgainAfterAnotherProgramAskedForThePointer() {
  QFETCH(Mover, mover);
  QFETCH(bool, bottom_right);
  if (mover == Mover::kDevice && !HaveXdotool()) QSKIP("needs xdotool");
  const QPoint corner = ScreenCorner(bottom_right);
  Windows windows;
  OtherClient other;
  windows.space_frm->NewClick();
  const QRect held = windows.space_frm->frameGeometry();

  QCOMPARE(other.AskForThePointerWithoutLimits(), int{XCB_GRAB_STATUS_ALREADY_GRABBED});
  Move(mover, corner, other);
  QTRY_VERIFY2(held.contains(other.Pointer()), "the pointer that got out is pulled back in");
  Move(mover, corner, other);
  QVERIFY(held.contains(other.Pointer()));
}

void ConfinementX11Test::heldAgainAfterAMenuClosed() {
  Windows windows;
  OtherClient other;
  windows.space_frm->NewClick();
  auto* menu = windows.find<QMenu>("GameMenu");
  menu->popup(windows.space_frm->mapToGlobal(QPoint(20, 20)));
  QTRY_VERIFY(menu->isVisible());
  QTest::qWait(50);
  menu->close();
  QTRY_VERIFY(other.PointerHeldElsewhere());
}

void ConfinementX11Test::menusAndDialogsTakeClicksWhileHeld() {
  if (!HaveXdotool()) QSKIP("needs xdotool");
  Windows windows;
  OtherClient other;
  windows.space_frm->NewClick();
  const QRect held = windows.space_frm->frameGeometry();
  auto* help = windows.find<QMenu>("HelpMenu");
  ClickAt(MenuTitleCentre(windows.space_frm->menuBar(), help));
  QTRY_VERIFY2(help->isVisible(), "a click on the menu title opens the menu");
  other.WarpTo(ScreenCorner(true));
  QVERIFY2(held.contains(other.Pointer()), "held while the menu is open");

  bool about_opened = false;
  const auto watch = WhenModalOpens([&](QWidget* modal) {
    if (modal != windows.about_box.get()) return true;
    about_opened = true;
    ClickAt(ButtonCentre(modal->findChild<QPushButton*>("OKButton")));
    return false;
  });
  QAction* about = help->findChild<QAction*>("About");
  ClickAt(help->mapToGlobal(help->actionGeometry(about).center()));
  QTRY_VERIFY2(about_opened, "a click on the menu item opens the About box");
  QTRY_VERIFY2(!windows.about_box->isVisible(), "a click on OK closes the About box");

  QTRY_VERIFY(other.PointerHeldElsewhere());
  other.WarpTo(ScreenCorner(false));
  QVERIFY2(held.contains(other.Pointer()), "still held after the menu and the box");
}

void ConfinementX11Test::freedAtGameOverBeforeTheMessage() {
  Windows windows;
  OtherClient other;
  windows.space_frm->NewClick();
  windows.world().CansLeft = 0;
  windows.world().Score = 0;
  int held_while_message = -1;
  QPoint pointer_while_message;
  const auto watch = WhenModalOpens([&](QWidget* modal) {
    if (!qobject_cast<QMessageBox*>(modal)) return true;
    held_while_message = other.PointerHeldElsewhere() ? 1 : 0;
    other.WarpTo(ScreenCorner(true));
    pointer_while_message = other.Pointer();
    modal->close();
    return false;
  });
  QTRY_VERIFY(held_while_message != -1);
  QCOMPARE(held_while_message, 0);
  QCOMPARE(pointer_while_message, ScreenCorner(true));
  QVERIFY(!other.PointerHeldElsewhere());
}

void ConfinementX11Test::gameOverBoxTakesAClick() {
  if (!HaveXdotool()) QSKIP("needs xdotool");
  Windows windows;
  windows.space_frm->NewClick();
  windows.world().CansLeft = 0;
  windows.world().Score = 0;
  bool opened = false;
  QPointer<QWidget> box;
  const auto watch = WhenModalOpens([&](QWidget* modal) {
    if (modal->objectName() != "GameOverBox") return true;
    opened = true;
    box = modal;
    ClickAt(ButtonCentre(qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)));
    return false;
  });
  QTRY_VERIFY(opened);
  QTRY_VERIFY2(!box, "a click on OK closes the game-over box");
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
