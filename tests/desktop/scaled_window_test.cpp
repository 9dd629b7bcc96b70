// The window scaled by whole numbers stays true to the game at 1x: with --zoom 3 it is three
// times its size, a mouse position over the playfield means the same playfield point, and the
// frames of a game reach the screen as 3 x 3 blocks of the game's own pixels, also where a
// window that covered the playfield goes away; with
// --fullscreen on a 1920 x 1080 screen the content is drawn at 2x in the middle of black; with a
// fractional QT_SCALE_FACTOR of 1.5 every playfield pixel is a uniform 2 x 2 block; a 1x
// window switched to full screen by F11 on a 1280 x 900 screen shows its content at 2x, centred,
// goes on with its game, its frames reach the screen as 2 x 2 blocks past Qt's painting (also
// where a covering window goes away), and F11 gives the window back where it was.
//
// Qt fixes the scale when the application object is made, so each case is a run of its own:
// the first argument names it (zoom3, fullscreen, scale1.5, switched, savedzoom4).

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/xcb.h>
#include <QImage>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "desktop/window/command_line.h"
#include "desktop/window/platform_choice.h"
#include "desktop/window/playfield_view.h"
#include "desktop/window/window_modes.h"
#include "desktop/x11/display_check.h"
#include "desktop/x11/x11_playfield_presenter.h"
#include "gfx/surface.h"
#include "private_desktop.h"
#include "window_fixture.h"

using zumbra::app::kClientHeight;
using zumbra::app::kClientWidth;
using zumbra::app::kPlayfieldHeight;
using zumbra::app::kPlayfieldWidth;
using zumbra::app::testing::NativeFrame;
using zumbra::app::testing::PrivateDesktop;
using zumbra::app::testing::Windows;

namespace {

// Where the X server has a window of ours, in screen pixels.
QRect NativeRect(const QWidget* window) {
  xcb_connection_t* xcb = xcb_connect(nullptr, nullptr);
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
  QRect rect;
  auto* geometry = xcb_get_geometry_reply(xcb, xcb_get_geometry(xcb, id), nullptr);
  auto* origin = xcb_translate_coordinates_reply(
      xcb, xcb_translate_coordinates(xcb, id, root, 0, 0), nullptr);
  if (geometry && origin) rect = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
  std::free(geometry);
  std::free(origin);
  xcb_disconnect(xcb);
  return rect;
}

QPoint NativePointer() {
  xcb_connection_t* xcb = xcb_connect(nullptr, nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
  auto* reply = xcb_query_pointer_reply(xcb, xcb_query_pointer(xcb, root), nullptr);
  const QPoint at = reply ? QPoint(reply->root_x, reply->root_y) : QPoint(-1, -1);
  std::free(reply);
  xcb_disconnect(xcb);
  return at;
}

QWidget* Playfield(Windows& windows) {
  return windows.find<QWidget>("imgSpace");
}

int Factor(const QWidget* window) {
  return qRound(window->devicePixelRatioF());
}

// The playfield's top-left pixel on the screen.
QPoint NativePlayfieldOrigin(Windows& windows) {
  const QWidget* window = windows.space_frm.get();
  const QPoint in_window = Playfield(windows)->mapTo(window, QPoint(0, 0));
  return NativeRect(window).topLeft() + in_window * Factor(window);
}

void Xdotool(const QStringList& arguments) {
  QGuiApplication::sync();
  QCOMPARE(QProcess::execute("xdotool", arguments), 0);
}

// The first playfield pixel whose k x k block from origin on the screen is not its colour;
// empty when all are.
QString FieldMismatch(Windows& windows, QPoint origin, int k) {
  QGuiApplication::sync();
  const QImage screen = QGuiApplication::primaryScreen()
                            ->grabWindow(0)
                            .toImage()
                            .copy(origin.x(), origin.y(), k * kPlayfieldWidth, k * kPlayfieldHeight)
                            .convertToFormat(QImage::Format_RGB32);
  const zumbra::gfx::Surface& field = windows.space_frm->Playfield();
  for (int y = 0; y < k * kPlayfieldHeight; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
    for (int x = 0; x < k * kPlayfieldWidth; ++x) {
      if (row[x] != (field.PixelAt(x / k, y / k) | 0xFF000000u)) {
        return QString("playfield pixel (%1, %2)").arg(x / k).arg(y / k);
      }
    }
  }
  return {};
}

// The same where the window's own scale is all the magnification.
QString FieldMismatch(Windows& windows) {
  return FieldMismatch(windows, NativePlayfieldOrigin(windows), Factor(windows.space_frm.get()));
}

// Tells whether Qt painted a widget since it was last asked.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget* watched) { watched->installEventFilter(this); }
  bool Painted() { return std::exchange(painted_, false); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    painted_ = painted_ || event->type() == QEvent::Paint;
    return false;
  }

 private:
  bool painted_ = false;
};

void PlayTicks(Windows& windows, int ticks) {
  for (int t = 0; t < ticks; ++t) windows.space_frm->Driver().Tick();
}

// A new game, ticked by the test alone.
void StartGameAndTick(Windows& windows, int ticks) {
  windows.space_frm->NewClick();
  windows.space_frm->Timer1().stop();
  PlayTicks(windows, ticks);
}

bool Shown(Windows& windows) {
  return QTest::qWaitFor([&] { return windows.space_frm->isVisible() && windows.active; }) &&
         QTest::qWaitForWindowExposed(windows.space_frm.get());
}

// Opens the Zoom menu's list as the player does, and tells which sizes it checks and offers.
QString ZoomItems(Windows& windows) {
  auto* zoom = windows.space_frm->findChild<QMenu*>("ZoomMenu");
  emit zoom->aboutToShow();
  QString items;
  for (int factor = 1; factor <= 4; ++factor) {
    auto* item = windows.space_frm->findChild<QAction*>(QString("Zoom%1").arg(factor));
    items += item->isChecked() ? "x" : item->isEnabled() ? "+" : "-";
  }
  return items;
}

}  // namespace

class ZoomTest : public QObject {
  Q_OBJECT

 private slots:
  void windowIsThreeTimesItsSize();
  void mousePositionsMeanTheSamePlayfieldPoints();
  void cursorIsHeldInTheScaledWindow();
  void gameFramesReachTheScreenAsBlocksOfTheGamesPixels();
  void anUncoveredPlayfieldShowsTheFrameAsItIsNow();
  void theZoomMenuOffersOnlySizesThatFit();
};

void ZoomTest::windowIsThreeTimesItsSize() {
  Windows windows;
  QVERIFY(Shown(windows));
  QCOMPARE(Factor(windows.space_frm.get()), 3);
  const int menu_bar = windows.space_frm->menuBar()->height();
  QCOMPARE(NativeRect(windows.space_frm.get()).size(),
           QSize(kClientWidth * 3, (kClientHeight + menu_bar) * 3));
}

void ZoomTest::mousePositionsMeanTheSamePlayfieldPoints() {
  Windows windows;
  QVERIFY(Shown(windows));
  const QPoint origin = NativePlayfieldOrigin(windows);
  for (const int x : {21, 100, 264, 431, 549}) {
    // Any of the three screen pixels of playfield column x means x.
    for (const int within : {0, 2}) {
      Xdotool({"mousemove", QString::number(origin.x() + 3 * x + within),
               QString::number(origin.y() + 3 * 200)});
      QTRY_COMPARE(windows.world().CanX, x);
    }
  }
}

void ZoomTest::cursorIsHeldInTheScaledWindow() {
  Windows windows;
  QVERIFY(Shown(windows));
  QVERIFY(QTest::qWaitFor([&] {
    return windows.space_frm->frameGeometry() != windows.space_frm->geometry();
  }));
  const QRect frame = NativeFrame(windows.space_frm.get());
  windows.space_frm->NewClick();
  const QPoint centre = frame.center();
  // Qt knows the frame only to a whole unscaled pixel: the hold may miss it by under 3 pixels.
  const auto stops_near = [&](QPoint motion, int edge, bool vertical) {
    Xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y())});
    Xdotool({"mousemove_relative", "--", QString::number(motion.x()),
             QString::number(motion.y())});
    const QPoint at = NativePointer();
    const int stopped = vertical ? at.x() : at.y();
    if (qAbs(stopped - edge) >= 3) qWarning() << "stopped at" << at << "edge" << edge;
    return qAbs(stopped - edge) < 3;
  };
  QVERIFY(stops_near({-3000, 0}, frame.left(), true));
  QVERIFY(stops_near({3000, 0}, frame.right(), true));
  QVERIFY(stops_near({0, -3000}, frame.top(), false));
  QVERIFY(stops_near({0, 3000}, frame.bottom(), false));
}

void ZoomTest::gameFramesReachTheScreenAsBlocksOfTheGamesPixels() {
  Windows windows;
  QVERIFY(Shown(windows));
  StartGameAndTick(windows, 40);
  // The server reads the frames from the game's own pixels, where the machine shares memory.
  auto* presenter = dynamic_cast<zumbra::app::X11PlayfieldPresenter*>(
      windows.find<zumbra::app::PlayfieldView>("imgSpace")->Presenter());
  QVERIFY(presenter && presenter->Copy());
  const int probe = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
  if (probe >= 0) {
    shmctl(probe, IPC_RMID, nullptr);
    QVERIFY(presenter->Copy()->ReadsSharedPixels());
  }
  QTRY_COMPARE(FieldMismatch(windows), QString());
  PlayTicks(windows, 7);
  QTRY_COMPARE(FieldMismatch(windows), QString());
}

void ZoomTest::anUncoveredPlayfieldShowsTheFrameAsItIsNow() {
  Windows windows;
  QVERIFY(Shown(windows));
  StartGameAndTick(windows, 30);
  QWidget cover(nullptr, Qt::ToolTip);
  cover.setGeometry(QRect(Playfield(windows)->mapToGlobal(QPoint(0, 0)),
                          QSize(kPlayfieldWidth, kPlayfieldHeight)));
  cover.show();
  QVERIFY(QTest::qWaitForWindowExposed(&cover));
  // Frames drawn while covered never reach the covered part of the screen.
  PlayTicks(windows, 20);
  cover.hide();
  QTRY_COMPARE(FieldMismatch(windows), QString());
}

// At 3x on 2400 x 1700, a 4x window would be 2408 pixels wide: 3x is checked, 4x not offered.
void ZoomTest::theZoomMenuOffersOnlySizesThatFit() {
  Windows windows;
  QVERIFY(Shown(windows));
  QVERIFY(QTest::qWaitFor([&] {
    return windows.space_frm->frameGeometry() != windows.space_frm->geometry();
  }));
  QCOMPARE(ZoomItems(windows), QString("++x-"));
}

class FullScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void contentIsDrawnAtTwiceItsSizeInTheMiddle();
  void f11GivesACentredWindow();
  void theWindowLeftAfterAFullScreenStartIsItsZoom();
};

void FullScreenTest::contentIsDrawnAtTwiceItsSizeInTheMiddle() {
  Windows windows;
  windows.space_frm->Modes().ShowAsChosen();
  QVERIFY(windows.space_frm->Modes().FullScreen());
  QTRY_COMPARE(NativeRect(windows.space_frm.get()), QRect(0, 0, 1920, 1080));
  QCOMPARE(Factor(windows.space_frm.get()), 2);
  const QPoint content((1920 - 2 * kClientWidth) / 2, (1080 - 2 * kClientHeight) / 2);
  // The playfield lies at (16, 8) of the content.
  QTRY_COMPARE(NativePlayfieldOrigin(windows), content + QPoint(32, 16));
  // The screen is read once the window has been drawn there, which a busy machine delays.
  QTRY_COMPARE(FieldMismatch(windows), QString());
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  QCOMPARE(screen.size(), QSize(1920, 1080));
  QCOMPARE(screen.pixel(content.x() - 1, 540), qRgb(0, 0, 0));
  QCOMPARE(screen.pixel(960, content.y() - 1), qRgb(0, 0, 0));
  QVERIFY2(screen.pixel(content.x() + 2, 540) != qRgb(0, 0, 0), "the content's own background");
}

void FullScreenTest::f11GivesACentredWindow() {
  Windows windows;
  windows.space_frm->Modes().ShowAsChosen();
  QTRY_COMPARE(NativeRect(windows.space_frm.get()), QRect(0, 0, 1920, 1080));
  QTest::keyClick(windows.space_frm.get(), Qt::Key_F11);
  QVERIFY(!windows.space_frm->Modes().FullScreen());
  // The frame's middle at the screen's middle, to the rounding of unscaled pixels.
  const auto centred = [&] {
    const QPoint middle = NativeFrame(windows.space_frm.get()).center();
    return qAbs(middle.x() - 960) <= 2 && qAbs(middle.y() - 540) <= 2;
  };
  QVERIFY(QTest::qWaitFor(centred));
}

// Started full screen at 2x on 1920 x 1080, the window left is a 2x one, and 3x is too tall.
void FullScreenTest::theWindowLeftAfterAFullScreenStartIsItsZoom() {
  Windows windows;
  windows.space_frm->Modes().ShowAsChosen();
  QTRY_COMPARE(NativeRect(windows.space_frm.get()), QRect(0, 0, 1920, 1080));
  QCOMPARE(ZoomItems(windows), QString("++--"));
  QTest::keyClick(windows.space_frm.get(), Qt::Key_F11);
  QTRY_VERIFY(!windows.space_frm->isFullScreen());
  QVERIFY(QTest::qWaitFor([&] {
    return windows.space_frm->frameGeometry() != windows.space_frm->geometry();
  }));
  QCOMPARE(ZoomItems(windows), QString("+x--"));
}

// A 4x zoom saved on a larger screen: this 1920 x 1080 one holds the window at 2x.
class SavedZoomTest : public QObject {
  Q_OBJECT

 private slots:
  void comesDownToTheLargestThatFits();
};

void SavedZoomTest::comesDownToTheLargestThatFits() {
  QCOMPARE(zumbra::app::TheWindowScale().zoom, 2);
  Windows windows;
  QVERIFY(Shown(windows));
  QCOMPARE(Factor(windows.space_frm.get()), 2);
}

// Switched at run time on a 1280 x 900 screen, the 602 x 434 content fits twice.
constexpr int kSwitchedFactor = 2;
const QPoint kSwitchedContent((1280 - 2 * kClientWidth) / 2, (900 - 2 * kClientHeight) / 2);
const QPoint kSwitchedPlayfield = kSwitchedContent + QPoint(32, 16);

class SwitchedFullScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void contentIsDrawnAtTheLargestFactorInTheMiddle();
  void mousePositionsMeanTheSamePlayfieldPoints();
  void cursorIsHeldOverTheContent();
  void f11GivesTheWindowBackWithTheGameGoingOn();
  void theFocusedButtonKeepsTheFocusBothWays();
  void menusOpenFromTheKeyboard();
  void gameFramesReachTheScreenPastQtsPainting();

 private:
  void SwitchToFullScreen();
  std::unique_ptr<Windows> windows_;
  QRect window_frame_;
};

void SwitchedFullScreenTest::init() {
  windows_ = std::make_unique<Windows>();
  QVERIFY(Shown(*windows_));
  QVERIFY(QTest::qWaitFor([&] {
    return windows_->space_frm->frameGeometry() != windows_->space_frm->geometry();
  }));
  QCOMPARE(Factor(windows_->space_frm.get()), 1);
  // Once framed, the window is centred by its frame: the X server has it a moment later.
  QTRY_COMPARE(NativeFrame(windows_->space_frm.get()), windows_->space_frm->frameGeometry());
  window_frame_ = NativeFrame(windows_->space_frm.get());
}

void SwitchedFullScreenTest::cleanup() {
  windows_.reset();
}

void SwitchedFullScreenTest::SwitchToFullScreen() {
  Xdotool({"key", "F11"});
  QTRY_VERIFY(windows_->space_frm->Modes().FullScreen());
  QTRY_COMPARE(NativeRect(windows_->space_frm.get()), QRect(0, 0, 1280, 900));
  QTest::qWait(200);
}

void SwitchedFullScreenTest::contentIsDrawnAtTheLargestFactorInTheMiddle() {
  SwitchToFullScreen();
  // The screen is read once the scene has been drawn there, which a busy machine delays.
  QTRY_COMPARE(FieldMismatch(*windows_, kSwitchedPlayfield, kSwitchedFactor), QString());
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
      QImage::Format_RGB32);
  QCOMPARE(screen.pixel(kSwitchedContent.x() - 1, 450), qRgb(0, 0, 0));
  QCOMPARE(screen.pixel(640, kSwitchedContent.y() - 1), qRgb(0, 0, 0));
  QVERIFY2(screen.pixel(kSwitchedContent.x() + 2, 450) != qRgb(0, 0, 0),
           "the content's own background");
  // Each pixel of the game's frame is one k x k block of its own colour.
  const auto& frame = windows_->space_frm->Playfield();
  const int k = kSwitchedFactor;
  for (int y = 0; y < kPlayfieldHeight; ++y) {
    for (int x = 0; x < kPlayfieldWidth; ++x) {
      const QRgb pixel = frame.PixelAt(x, y) & 0xffffffu;
      for (int dy = 0; dy < k; ++dy) {
        for (int dx = 0; dx < k; ++dx) {
          const QPoint at = kSwitchedPlayfield + QPoint(k * x + dx, k * y + dy);
          if ((screen.pixel(at) & 0xffffffu) != pixel) {
            QFAIL(qPrintable(QString("playfield pixel (%1, %2) differs at screen (%3, %4)")
                                 .arg(x).arg(y).arg(at.x()).arg(at.y())));
          }
        }
      }
    }
  }
}

void SwitchedFullScreenTest::mousePositionsMeanTheSamePlayfieldPoints() {
  windows_->space_frm->NewClick();
  SwitchToFullScreen();
  // The game is running, and each tick stops the can 40 short of the right edge, so the
  // rightmost column tried is the last one a tick leaves alone.
  for (const int x : {21, 100, 264, 431, 529}) {
    // Either screen pixel of playfield column x means x, as the one pixel does at 1x.
    for (const int within : {0, kSwitchedFactor - 1}) {
      Xdotool({"mousemove", QString::number(kSwitchedPlayfield.x() + kSwitchedFactor * x + within),
               QString::number(kSwitchedPlayfield.y() + kSwitchedFactor * 200)});
      QTRY_COMPARE(windows_->world().CanX, x);
    }
  }
}

void SwitchedFullScreenTest::cursorIsHeldOverTheContent() {
  windows_->space_frm->NewClick();
  SwitchToFullScreen();
  // The game went on through the switch, and its hold moved with it.
  QVERIFY(windows_->space_frm->Confinement().Confined());
  const QRect content(kSwitchedContent, QSize(kClientWidth, kClientHeight) * kSwitchedFactor);
  QCOMPARE(windows_->space_frm->Confinement().Rectangle(), content);
  Xdotool({"mousemove", "5", "5"});
  QTRY_COMPARE(NativePointer(), content.topLeft());
}

void SwitchedFullScreenTest::f11GivesTheWindowBackWithTheGameGoingOn() {
  windows_->space_frm->NewClick();
  SwitchToFullScreen();
  Xdotool({"key", "F11"});
  QTRY_VERIFY(!windows_->space_frm->Modes().FullScreen());
  QTRY_COMPARE(NativeFrame(windows_->space_frm.get()), window_frame_);
  QVERIFY(windows_->space_frm->Timer1().isActive());
  QTRY_COMPARE(windows_->space_frm->Confinement().Rectangle(), window_frame_);
  QCOMPARE(windows_->space_frm->menuBar()->isVisible(), true);
  QCOMPARE(Playfield(*windows_)->mapTo(windows_->space_frm.get(), QPoint(0, 0)).x(), 16);
}

// Moving the content into the scaled scene and back must not take the focus from New Game,
// nor the window's bold font from the controls.
void SwitchedFullScreenTest::theFocusedButtonKeepsTheFocusBothWays() {
  auto* btnNew = windows_->find<QPushButton>("btnNew");
  QVERIFY(btnNew);
  QTRY_VERIFY(btnNew->hasFocus());
  SwitchToFullScreen();
  QTRY_VERIFY(btnNew->hasFocus());
  QCOMPARE(btnNew->font(), windows_->space_frm->font());
  Xdotool({"key", "F11"});
  QTRY_VERIFY(!windows_->space_frm->Modes().FullScreen());
  QTRY_VERIFY(btnNew->hasFocus());
}

// In the scene too the server draws the game's pixels k times as large where the playfield
// lies, and Qt paints none of the frames; a window that covered the playfield and goes away
// leaves the frame as it is now.
void SwitchedFullScreenTest::gameFramesReachTheScreenPastQtsPainting() {
  // Inside the scene the playfield is no longer found among the window's children.
  auto* view = windows_->find<zumbra::app::PlayfieldView>("imgSpace");
  StartGameAndTick(*windows_, 10);
  SwitchToFullScreen();
  PaintWatch paints(view);
  // On a busy machine the scene may still be settling after the switch, its own paints late
  // and its first frames painted by Qt: the frames are judged once one tick's frame has
  // reached the screen without Qt.
  QVERIFY2(QTest::qWaitFor(
               [&] {
                 PlayTicks(*windows_, 1);
                 QTest::qWait(100);
                 return !paints.Painted();
               },
               10000),
           "Qt went on painting the frames");
  PlayTicks(*windows_, 30);
  QTest::qWait(100);
  QVERIFY2(!paints.Painted(), "Qt painted the frames");
  QTRY_COMPARE(FieldMismatch(*windows_, kSwitchedPlayfield, kSwitchedFactor), QString());
  QWidget cover(nullptr, Qt::ToolTip);
  cover.setGeometry(
      QRect(kSwitchedPlayfield, QSize(kPlayfieldWidth, kPlayfieldHeight) * kSwitchedFactor));
  cover.show();
  QVERIFY(QTest::qWaitForWindowExposed(&cover));
  PlayTicks(*windows_, 20);
  cover.hide();
  QTRY_COMPARE(FieldMismatch(*windows_, kSwitchedPlayfield, kSwitchedFactor), QString());
}

class FractionalScaleTest : public QObject {
  Q_OBJECT

 private slots:
  void everyPlayfieldPixelIsAWholeBlock();
};

void FractionalScaleTest::everyPlayfieldPixelIsAWholeBlock() {
  Windows windows;
  QVERIFY(Shown(windows));
  QCOMPARE(Factor(windows.space_frm.get()), 2);
  // The screen is read once the window has been drawn there, which a busy machine delays.
  QTRY_COMPARE(FieldMismatch(windows), QString());
  const QPoint origin = NativePlayfieldOrigin(windows);
  const QImage field = QGuiApplication::primaryScreen()
                           ->grabWindow(0)
                           .toImage()
                           .copy(origin.x(), origin.y(), 2 * kPlayfieldWidth, 2 * kPlayfieldHeight)
                           .convertToFormat(QImage::Format_RGB32);
  QCOMPARE(field.size(), QSize(2 * kPlayfieldWidth, 2 * kPlayfieldHeight));
  bool drawn = false;
  for (int y = 0; y < kPlayfieldHeight; ++y) {
    for (int x = 0; x < kPlayfieldWidth; ++x) {
      const QRgb pixel = field.pixel(2 * x, 2 * y);
      drawn = drawn || pixel != qRgb(0, 0, 0);
      if (field.pixel(2 * x + 1, 2 * y) != pixel || field.pixel(2 * x, 2 * y + 1) != pixel ||
          field.pixel(2 * x + 1, 2 * y + 1) != pixel) {
        QFAIL(qPrintable(QString("playfield pixel (%1, %2) is not one colour").arg(x).arg(y)));
      }
    }
  }
  QVERIFY2(drawn, "the can is on the playfield");
}

// The hidden menu bar comes back while a menu opened by Alt and its letter, or by F10, is
// open, and goes again with the menu; Escape there closes the menu, not the full screen.
void SwitchedFullScreenTest::menusOpenFromTheKeyboard() {
  SwitchToFullScreen();
  auto* bar = windows_->space_frm->menuBar();
  auto* game = windows_->space_frm->findChild<QMenu*>("GameMenu");
  auto* options = windows_->space_frm->findChild<QMenu*>("OptionMenu");
  QVERIFY(game && options);
  QVERIFY(!bar->isVisible());
  for (const auto& [keys, menu] :
       {std::pair<QString, QMenu*>{"alt+o", options}, std::pair<QString, QMenu*>{"F10", game}}) {
    Xdotool({"key", keys});
    QTRY_VERIFY2(menu->isVisible(), qPrintable(keys));
    QVERIFY(bar->isVisible());
    Xdotool({"key", "Escape"});
    QTRY_VERIFY(!menu->isVisible());
    QTRY_VERIFY(!bar->isVisible());
    QVERIFY(windows_->space_frm->Modes().FullScreen());
  }
}

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const char* screen = mode == "zoom3"        ? "2400x1700x24"
                       : mode == "fullscreen" ? "1920x1080x24"
                       : mode == "savedzoom4" ? "1920x1080x24"
                       : mode == "switched"   ? "1280x900x24"
                                              : "1600x1200x24";
  std::vector<char*> program{argv[0]};
  std::string zoom = "--zoom", three = "3", full = "--fullscreen";
  if (mode == "zoom3") program.insert(program.end(), {zoom.data(), three.data()});
  if (mode == "fullscreen") program.push_back(full.data());
  if (mode == "scale1.5") setenv("QT_SCALE_FACTOR", "1.5", 1);
  if (mode != "zoom3" && mode != "fullscreen" && mode != "scale1.5" && mode != "switched" &&
      mode != "savedzoom4") {
    std::fprintf(stderr, "usage: %s zoom3|fullscreen|scale1.5|switched|savedzoom4 [options]\n",
                 argv[0]);
    return 2;
  }
  PrivateDesktop desktop(screen);
  if (!desktop.Ready() || QStandardPaths::findExecutable("xdotool").isEmpty()) {
    std::puts("SKIP   : ScaledWindowTest needs Xvfb, openbox and xdotool");
    return 0;
  }
  zumbra::app::CommandLine line;
  if (zumbra::app::AnswerCommandLine(static_cast<int>(program.size()), program.data(), line)) {
    return 2;
  }
  // No settings of the developer's take part in choosing the scale.
  QTemporaryDir settings;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  if (mode == "savedzoom4") zumbra::app::SavePlayerSettings({true, true, 4, false, {}, {}});
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  // As the program starts: the display check's connection tells the screen's size.
  if (!zumbra::app::DisplayCanBeOpened()) return 1;
  zumbra::app::ChoosePlatformAndScale(argv[0]);
  // The test's own options follow the mode.
  argv[1] = argv[0];
  QApplication application(--argc, ++argv);
  zumbra::app::ReleaseDisplayProbe();
  if (mode == "savedzoom4") {
    SavedZoomTest test;
    return QTest::qExec(&test, argc, argv);
  }
  if (mode == "zoom3") {
    ZoomTest test;
    return QTest::qExec(&test, argc, argv);
  }
  if (mode == "fullscreen") {
    FullScreenTest test;
    return QTest::qExec(&test, argc, argv);
  }
  if (mode == "switched") {
    SwitchedFullScreenTest test;
    return QTest::qExec(&test, argc, argv);
  }
  FractionalScaleTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "scaled_window_test.moc"
