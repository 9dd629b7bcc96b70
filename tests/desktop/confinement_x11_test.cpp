// On a real X server with a real window manager the cursor is fenced into the main window while
// a game runs, and everything inside the fence still works: the frame's close box ends the
// program, dragging the caption moves the window, menus and dialogs take clicks. Relative
// motion stops at each edge; warps and absolute moves that jump the fence are pulled back to
// it. The cursor is free again after Pause, at game over and on closing.

#include <xcb/xcb.h>
#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "desktop/x11/x11_pointer_fence.h"
#include "game/world_check.h"
#include "gfx/surface.h"
#include "private_desktop.h"
#include "window_fixture.h"

using zumbra::app::NearestPointInside;
using zumbra::app::testing::PrivateDesktop;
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

  void WarpTo(QPoint to) {
    // The program's fence goes up or down on its own connection: let the server finish first.
    QGuiApplication::sync();
    xcb_warp_pointer(connection_, XCB_NONE, root_, 0, 0, 0, 0, static_cast<std::int16_t>(to.x()),
                     static_cast<std::int16_t>(to.y()));
    Sync();
  }

  // Where a window is on the screen, its border included.
  QRect OnScreen(xcb_window_t window) {
    auto* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    auto* origin = xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
    QRect rect;
    if (geometry && origin) {
      const int border = geometry->border_width;
      rect = QRect(origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
                   geometry->height + 2 * border);
    }
    std::free(geometry);
    std::free(origin);
    return rect;
  }

  // The window manager's frame around a client window: its ancestor just below the root.
  xcb_window_t TopLevelAncestor(xcb_window_t window) {
    for (;;) {
      auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
      const xcb_window_t parent = tree ? tree->parent : root_;
      std::free(tree);
      if (parent == root_ || parent == XCB_NONE) return window;
      window = parent;
    }
  }

  // Opens a window of its own and has the window manager activate it, as a program the
  // player switches to would be.
  void TakeFocus() {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 200, 150, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(connection_, window_);
    Sync();
    xcb_client_message_event_t activate{};
    activate.response_type = XCB_CLIENT_MESSAGE;
    activate.format = 32;
    activate.window = window_;
    activate.type = Atom("_NET_ACTIVE_WINDOW");
    activate.data.data32[0] = 2;  // from a pager: the window manager does not refuse it
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&activate));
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
  xcb_atom_t Atom(const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
  }

  // A round trip: the server has carried out everything sent before it.
  void Sync() {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
  xcb_window_t window_ = 0;
};

// Who makes the pointer jump: another program's warp, an absolute device (XTest absolute
// motion through xdotool), or the game itself, as the push-back band does.
enum class Jumper { kOtherProgram, kAbsoluteDevice, kGame };

void Xdotool(const QStringList& arguments) {
  QGuiApplication::sync();
  QCOMPARE(QProcess::execute("xdotool", arguments), 0);
}

void JumpTo(Jumper jumper, QPoint to, OtherClient& other) {
  switch (jumper) {
    case Jumper::kOtherProgram:
      other.WarpTo(to);
      break;
    case Jumper::kAbsoluteDevice:
      Xdotool({"mousemove", QString::number(to.x()), QString::number(to.y())});
      break;
    case Jumper::kGame:
      QCursor::setPos(to);
      QGuiApplication::sync();
      break;
  }
}

// A modal window that a missed click leaves open would hold the test in its loop for ever:
// after a while it is closed, and the test fails on what it waited for instead.
void CloseIfStillOpenLater(QWidget* modal) {
  QTimer::singleShot(10000, modal, [modal] { modal->close(); });
}

// A click on a window the window manager has not yet shown and activated goes astray.
bool ReadyForClicks(QWidget* window) {
  return QTest::qWaitForWindowActive(window) && QTest::qWaitForWindowExposed(window);
}

// The window manager acts on a press only once it has seen it: a real hand is never faster.
void PressAndRelease(QPoint at) {
  Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
  QTest::qWait(50);
  Xdotool({"mousedown", "1"});
  QTest::qWait(50);
  Xdotool({"mouseup", "1"});
}

void DragBy(QPoint from, QPoint by) {
  Xdotool({"mousemove", QString::number(from.x()), QString::number(from.y())});
  QTest::qWait(50);
  Xdotool({"mousedown", "1"});
  constexpr int kSteps = 5;
  for (int step = 1; step <= kSteps; ++step) {
    QTest::qWait(30);
    Xdotool({"mousemove_relative", "--", QString::number(by.x() / kSteps),
             QString::number(by.y() / kSteps)});
  }
  QTest::qWait(50);
  Xdotool({"mouseup", "1"});
}

QPoint MenuTitleCentre(QMenuBar* bar, QMenu* menu) {
  return bar->mapToGlobal(bar->actionGeometry(menu->menuAction()).center());
}

QPoint ButtonCentre(const QWidget* button) {
  return button->mapToGlobal(button->rect().center());
}

QPoint ScreenCorner(bool bottom_right) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  return bottom_right ? screen.bottomRight() : screen.topLeft();
}

// The window manager frames the window a moment after it is shown.
bool WaitForFrame(QWidget* window) {
  return QTest::qWaitFor([window] { return window->frameGeometry() != window->geometry(); });
}

// openbox puts the close box last in the caption, a square as high as the caption.
QPoint CloseBox(const QWidget* window) {
  const QRect frame = window->frameGeometry();
  const int caption = window->geometry().top() - frame.top();
  return {frame.right() - caption / 2 - 1, frame.top() + caption / 2};
}

}  // namespace

Q_DECLARE_METATYPE(Jumper)

class ConfinementX11Test : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void heldDuringAGameAndFreedByPause();
  void anotherProgramTakingTheFocusPausesTheGame();
  void relativeMotionStopsAtEachEdge_data();
  void relativeMotionStopsAtEachEdge();
  void jumpsOutsideArePulledBackToTheEdge_data();
  void jumpsOutsideArePulledBackToTheEdge();
  void closeBoxEndsTheProgramDuringPlay();
  void closeBoxEndsTheRealProgramDuringPlay();
  void captionDragMovesTheWindowDuringPlay();
  void menusAndDialogsTakeClicksWhileHeld();
  void freedAtGameOverBeforeTheMessage();
  void gameOverBoxTakesAClick();
  void freedOnClose();
};

void ConfinementX11Test::initTestCase() {
  if (QGuiApplication::platformName() != "xcb") QSKIP("needs the xcb platform");
  if (QStandardPaths::findExecutable("xdotool").isEmpty()) QSKIP("needs xdotool");
}

void ConfinementX11Test::heldDuringAGameAndFreedByPause() {
  Windows windows;
  QVERIFY(WaitForFrame(windows.space_frm.get()));
  OtherClient other;
  other.WarpTo({0, 0});
  windows.space_frm->NewClick();
  QVERIFY(windows.space_frm->Confinement().Native());
  const QRect held = windows.space_frm->frameGeometry();
  QTRY_VERIFY2(held.contains(other.Pointer()), "the hold pulls the pointer into the window");

  windows.space_frm->Game().PauseClick();
  other.WarpTo({0, 0});
  QTest::qWait(100);
  QCOMPARE(other.Pointer(), QPoint(0, 0));

  windows.space_frm->Game().PauseClick();
  QTRY_VERIFY2(held.contains(other.Pointer()), "held again when the pause ends");
}

// The player switches to another program mid-game: the game pauses as F3 does, the pointer
// goes where it likes, nothing moves on the playfield, and F3 back in the game resumes it.
void ConfinementX11Test::anotherProgramTakingTheFocusPausesTheGame() {
  Windows windows;
  QVERIFY(WaitForFrame(windows.space_frm.get()));
  QVERIFY(ReadyForClicks(windows.space_frm.get()));
  windows.space_frm->NewClick();
  QTest::qWait(300);
  QVERIFY(windows.space_frm->Timer1().isActive());
  OtherClient other;
  other.TakeFocus();
  QTRY_VERIFY(windows.space_frm->PauseChecked());
  QVERIFY(!windows.space_frm->Timer1().isActive());
  QVERIFY(!windows.space_frm->Confinement().Confined());
  other.WarpTo({0, 0});
  QTest::qWait(100);
  QCOMPARE(other.Pointer(), QPoint(0, 0));
  const zumbra::gfx::Surface frame = windows.space_frm->Playfield();
  const std::uint64_t world = zumbra::game::WorldCheck(windows.world());
  QTest::qWait(500);
  QCOMPARE(zumbra::game::WorldCheck(windows.world()), world);
  const zumbra::gfx::Surface& now = windows.space_frm->Playfield();
  for (int y = 0; y < frame.Height(); ++y) {
    QVERIFY(std::equal(frame.Row(y), frame.Row(y) + frame.Width(), now.Row(y)));
  }

  windows.space_frm->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(windows.space_frm.get()));
  QTest::keyClick(windows.space_frm.get(), Qt::Key_F3);
  QVERIFY(!windows.space_frm->PauseChecked());
  QVERIFY(windows.space_frm->Timer1().isActive());
  QTRY_VERIFY2(windows.space_frm->frameGeometry().contains(other.Pointer()), "held again");
}

void ConfinementX11Test::relativeMotionStopsAtEachEdge_data() {
  QTest::addColumn<QPoint>("motion");
  QTest::newRow("left") << QPoint(-2000, 0);
  QTest::newRow("right") << QPoint(2000, 0);
  QTest::newRow("top") << QPoint(0, -2000);
  QTest::newRow("bottom") << QPoint(0, 2000);
}

void ConfinementX11Test::relativeMotionStopsAtEachEdge() {
  QFETCH(QPoint, motion);
  Windows windows;
  QVERIFY(WaitForFrame(windows.space_frm.get()));
  OtherClient other;
  windows.space_frm->NewClick();
  const QRect held = windows.space_frm->frameGeometry();
  other.WarpTo(held.center());
  Xdotool({"mousemove_relative", "--", QString::number(motion.x()), QString::number(motion.y())});
  const QPoint stopped = other.Pointer();
  const QPoint edge(motion.x() < 0 ? held.left() : motion.x() > 0 ? held.right() : stopped.x(),
                    motion.y() < 0 ? held.top() : motion.y() > 0 ? held.bottom() : stopped.y());
  QCOMPARE(stopped, edge);

  windows.space_frm->Game().PauseClick();
  Xdotool({"mousemove_relative", "--", QString::number(motion.x()), QString::number(motion.y())});
  QVERIFY2(!held.contains(other.Pointer()), "free during the pause");
}

void ConfinementX11Test::jumpsOutsideArePulledBackToTheEdge_data() {
  QTest::addColumn<Jumper>("jumper");
  QTest::addColumn<bool>("bottom_right");
  for (const bool bottom_right : {false, true}) {
    const char* corner = bottom_right ? "bottom right" : "top left";
    QTest::addRow("other program, %s", corner) << Jumper::kOtherProgram << bottom_right;
    QTest::addRow("absolute device, %s", corner) << Jumper::kAbsoluteDevice << bottom_right;
    QTest::addRow("game, %s", corner) << Jumper::kGame << bottom_right;
  }
}

void ConfinementX11Test::jumpsOutsideArePulledBackToTheEdge() {
  QFETCH(Jumper, jumper);
  QFETCH(bool, bottom_right);
  const QPoint corner = ScreenCorner(bottom_right);
  Windows windows;
  QVERIFY(WaitForFrame(windows.space_frm.get()));
  OtherClient other;
  windows.space_frm->NewClick();
  const QRect held = windows.space_frm->frameGeometry();
  QVERIFY(!held.contains(corner));

  JumpTo(jumper, corner, other);
  QTRY_COMPARE(other.Pointer(), NearestPointInside(held, corner));
}

void ConfinementX11Test::closeBoxEndsTheProgramDuringPlay() {
  Windows windows;
  QVERIFY(WaitForFrame(windows.space_frm.get()));
  windows.space_frm->NewClick();
  PressAndRelease(CloseBox(windows.space_frm.get()));
  QTRY_VERIFY2(!windows.space_frm->isVisible(), "the close box closes the window");
  QVERIFY(!windows.space_frm->Timer1().isActive());
  QVERIFY(!windows.space_frm->Confinement().Confined());
  // With no window left open the event loop ends, and with it the program.
  QVERIFY(QApplication::quitOnLastWindowClosed());
  for (const QWidget* window : QApplication::topLevelWidgets()) QVERIFY(!window->isVisible());
}

// The program itself, as a player starts it: F2, then the close box, and the process ends.
// It runs from a copy with its data in a folder of the test's, which it takes for a portable
// one, so the replays it keeps at the end stay out of the build.
void ConfinementX11Test::closeBoxEndsTheRealProgramDuringPlay() {
  QTemporaryDir settings;
  QTemporaryDir folder;
  const QFileInfo program(ZUMBRA_PROGRAM);
  for (const char* name : {"zusnd1.wav", "zusnd2.wav", "flight.mid", "zumbra-help.txt"}) {
    QVERIFY(QFile::copy(program.dir().filePath(name), folder.filePath(name)));
  }
  QVERIFY(QFile::copy(program.filePath(), folder.filePath(program.fileName())));
  QProcess game;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_CONFIG_HOME", settings.path());
  environment.insert("SDL_AUDIODRIVER", "dummy");
  game.setProcessEnvironment(environment);
  game.start(folder.filePath(program.fileName()), {});
  QVERIFY(game.waitForStarted());
  QProcess search;
  search.start("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Zumbra$"});
  QVERIFY(search.waitForFinished(10000));
  const QString id = QString::fromLatin1(search.readAllStandardOutput()).split('\n').first();
  QVERIFY(!id.isEmpty());
  Xdotool({"windowactivate", "--sync", id, "key", "F2"});
  OtherClient other;
  const auto window = static_cast<xcb_window_t>(id.toULong());
  const QRect client = other.OnScreen(window);
  const QRect frame = other.OnScreen(other.TopLevelAncestor(window));
  const int caption = client.top() - frame.top();
  QVERIFY(caption > 0);
  const QPoint close_box(frame.right() - caption / 2 - 1, frame.top() + caption / 2);
  other.WarpTo({0, 0});
  QTRY_VERIFY2(frame.contains(other.Pointer()), "a game is running: the cursor is held");
  QCOMPARE(game.state(), QProcess::Running);
  PressAndRelease(close_box);
  QVERIFY2(game.waitForFinished(5000), "the program ends");
  QCOMPARE(game.exitStatus(), QProcess::NormalExit);
  QCOMPARE(game.exitCode(), 0);
  QVERIFY2(QFile::exists(folder.filePath("last.zrp")), "the game cut short is kept");
}

void ConfinementX11Test::captionDragMovesTheWindowDuringPlay() {
  Windows windows;
  QVERIFY(WaitForFrame(windows.space_frm.get()));
  windows.space_frm->NewClick();
  const QRect frame = windows.space_frm->frameGeometry();
  const QPoint caption(frame.center().x(), (frame.top() + windows.space_frm->geometry().top()) / 2);
  const QPoint by(-50, 40);
  DragBy(caption, by);
  QTRY_COMPARE(windows.space_frm->frameGeometry().topLeft(), frame.topLeft() + by);
  QVERIFY(windows.space_frm->Timer1().isActive());
}

void ConfinementX11Test::menusAndDialogsTakeClicksWhileHeld() {
  Windows windows;
  QVERIFY(WaitForFrame(windows.space_frm.get()));
  OtherClient other;
  windows.space_frm->NewClick();
  const QRect held = windows.space_frm->frameGeometry();
  auto* help = windows.find<QMenu>("HelpMenu");
  PressAndRelease(MenuTitleCentre(windows.space_frm->menuBar(), help));
  QTRY_VERIFY2(help->isVisible(), "a click on the menu title opens the menu");
  other.WarpTo(ScreenCorner(true));
  QTRY_VERIFY2(held.contains(other.Pointer()), "held while the menu is open");

  bool about_opened = false;
  const auto watch = WhenModalOpens([&](QWidget* modal) {
    if (modal != windows.about_box()) return true;
    about_opened = true;
    CloseIfStillOpenLater(modal);
    if (!ReadyForClicks(modal)) return false;
    PressAndRelease(ButtonCentre(modal->findChild<QPushButton*>("OKButton")));
    return false;
  });
  QAction* about = help->findChild<QAction*>("About");
  PressAndRelease(help->mapToGlobal(help->actionGeometry(about).center()));
  QTRY_VERIFY2(about_opened, "a click on the menu item opens the About box");
  QTRY_VERIFY2(!windows.about_box()->isVisible(), "a click on OK closes the About box");
  QCOMPARE(windows.about_box()->result(), int{QDialog::Accepted});

  other.WarpTo(ScreenCorner(false));
  QTRY_VERIFY2(held.contains(other.Pointer()), "still held after the menu and the box");
}

void ConfinementX11Test::freedAtGameOverBeforeTheMessage() {
  Windows windows;
  OtherClient other;
  windows.space_frm->NewClick();
  windows.world().CansLeft = 0;
  windows.world().Score = 0;
  bool message_seen = false;
  bool confined_while_message = true;
  const auto watch = WhenModalOpens([&](QWidget* modal) {
    if (!qobject_cast<QMessageBox*>(modal)) return true;
    message_seen = true;
    confined_while_message = windows.space_frm->Confinement().Confined();
    other.WarpTo(ScreenCorner(true));
    QTest::qWait(100);
    modal->close();
    return false;
  });
  QTRY_VERIFY(message_seen);
  QVERIFY(!confined_while_message);
  QCOMPARE(other.Pointer(), ScreenCorner(true));
}

void ConfinementX11Test::gameOverBoxTakesAClick() {
  Windows windows;
  windows.space_frm->NewClick();
  windows.world().CansLeft = 0;
  windows.world().Score = 0;
  bool opened = false;
  bool ok_clicked = false;
  QPointer<QWidget> box;
  const auto watch = WhenModalOpens([&](QWidget* modal) {
    if (modal->objectName() != "GameOverBox") return true;
    opened = true;
    box = modal;
    QObject::connect(qobject_cast<QMessageBox*>(modal), &QMessageBox::buttonClicked,
                     [&ok_clicked] { ok_clicked = true; });
    CloseIfStillOpenLater(modal);
    if (!ReadyForClicks(modal)) return false;
    PressAndRelease(ButtonCentre(qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)));
    return false;
  });
  QTRY_VERIFY(opened);
  QTRY_VERIFY2(!box, "a click on OK closes the game-over box");
  QVERIFY(ok_clicked);
}

void ConfinementX11Test::freedOnClose() {
  OtherClient other;
  {
    Windows windows;
    windows.space_frm->NewClick();
    windows.space_frm->close();
    other.WarpTo(ScreenCorner(true));
    QTest::qWait(100);
    QCOMPARE(other.Pointer(), ScreenCorner(true));
  }
}

int main(int argc, char** argv) {
  PrivateDesktop desktop;
  if (!desktop.Ready()) {
    std::puts("SKIP   : ConfinementX11Test needs Xvfb and openbox");
    return 0;
  }
  QApplication application(argc, argv);
  ConfinementX11Test test;
  return QTest::qExec(&test, argc, argv);
}
#include "confinement_x11_test.moc"
