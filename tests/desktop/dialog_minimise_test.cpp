// Under a real window manager that offers minimise on dialogs (openbox, started by the test),
// minimising a dialog never takes the program off the screen: the dialog and the main window
// are shown again at once. Minimising the main window itself still works.

#include <xcb/xcb.h>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#include "desktop/dialogs/about_box.h"
#include "private_desktop.h"
#include "window_fixture.h"

using zumbra::app::testing::PrivateDesktop;
using zumbra::app::testing::WhenModalOpens;
using zumbra::app::testing::Windows;

namespace {

constexpr std::uint32_t kNormalState = 1;
constexpr std::uint32_t kIconicState = 3;

// The ICCCM state the window manager gives a window of ours: normal, iconic, or 0 for none.
std::uint32_t WmState(const QWidget* window) {
  xcb_connection_t* xcb = xcb_connect(nullptr, nullptr);
  const char name[] = "WM_STATE";
  auto* atom =
      xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 0, sizeof name - 1, name), nullptr);
  std::uint32_t state = 0;
  if (atom) {
    auto* property = xcb_get_property_reply(
        xcb,
        xcb_get_property(xcb, 0, static_cast<xcb_window_t>(window->winId()), atom->atom,
                         atom->atom, 0, 2),
        nullptr);
    if (property && xcb_get_property_value_length(property) >= 4) {
      state = *static_cast<const std::uint32_t*>(xcb_get_property_value(property));
    }
    std::free(property);
  }
  std::free(atom);
  xcb_disconnect(xcb);
  return state;
}

// What the window manager does for its minimise button.
void MinimiseByWindowManager(const QWidget* window) {
  QGuiApplication::sync();
  QCOMPARE(QProcess::execute("xdotool", {"windowminimize", QString::number(window->winId())}),
           0);
}

}  // namespace

class DialogMinimiseTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void minimisedAboutBoxComesBackWithTheWindow();
  void minimisedMessageBoxComesBackWithTheWindow();
  void theMainWindowItselfMinimises();
};

void DialogMinimiseTest::initTestCase() {
  if (QGuiApplication::platformName() != "xcb") QSKIP("needs the xcb platform");
}

void DialogMinimiseTest::minimisedAboutBoxComesBackWithTheWindow() {
  Windows windows;
  QVERIFY(QTest::qWaitForWindowExposed(windows.space_frm.get()));
  bool back = false;
  const auto watch = WhenModalOpens([&](QWidget* modal) {
    if (!QTest::qWaitForWindowExposed(modal)) return false;
    // openbox ignores a minimise asked for before it has taken the box on.
    if (!QTest::qWaitFor([&] { return WmState(modal) == kNormalState; }, 10000)) return false;
    MinimiseByWindowManager(modal);
    back = QTest::qWaitFor([&] {
      return WmState(modal) == kNormalState && WmState(windows.space_frm.get()) == kNormalState &&
             modal->isVisible() && !modal->isMinimized() && !windows.space_frm->isMinimized();
    }, 10000);
    windows.about_box()->accept();
    return false;
  });
  windows.space_frm->AboutClick();
  QVERIFY2(back, "the About box and the main window are on the screen again");
}

void DialogMinimiseTest::minimisedMessageBoxComesBackWithTheWindow() {
  Windows windows;
  QVERIFY(QTest::qWaitForWindowExposed(windows.space_frm.get()));
  bool back = false;
  QMessageBox box(QMessageBox::Information, "Information", "text", QMessageBox::Ok,
                  windows.space_frm.get());
  const auto watch = WhenModalOpens([&](QWidget* modal) {
    if (!QTest::qWaitForWindowExposed(modal)) return false;
    // openbox ignores a minimise asked for before it has taken the box on.
    if (!QTest::qWaitFor([&] { return WmState(modal) == kNormalState; }, 10000)) return false;
    MinimiseByWindowManager(modal);
    back = QTest::qWaitFor([&] {
      return WmState(modal) == kNormalState && WmState(windows.space_frm.get()) == kNormalState;
    }, 10000);
    box.button(QMessageBox::Ok)->click();
    return false;
  });
  box.exec();
  QVERIFY2(back, "the box and the main window are on the screen again");
}

void DialogMinimiseTest::theMainWindowItselfMinimises() {
  Windows windows;
  QVERIFY(QTest::qWaitForWindowExposed(windows.space_frm.get()));
  MinimiseByWindowManager(windows.space_frm.get());
  QTRY_COMPARE(WmState(windows.space_frm.get()), kIconicState);
  QTest::qWait(300);
  QCOMPARE(WmState(windows.space_frm.get()), kIconicState);
}

int main(int argc, char** argv) {
  PrivateDesktop desktop;
  if (!desktop.Ready() || QStandardPaths::findExecutable("xdotool").isEmpty()) {
    std::puts("SKIP   : DialogMinimiseTest needs Xvfb, openbox and xdotool");
    return 0;
  }
  QApplication application(argc, argv);
  DialogMinimiseTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "dialog_minimise_test.moc"
