// The push button with the keyboard focus shows it by a dotted rectangle inside its edge:
// New Game right after start-up and again after each game, and only the focused button, at
// every zoom as thick as the window's other lines.

#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "desktop/window/focus_frame_style.h"
#include "window_fixture.h"

using zumbra::app::kFocusFrameInset;
using zumbra::app::testing::WhenModalOpens;
using zumbra::app::testing::Windows;

class FocusFrameTest : public QObject {
  Q_OBJECT

 private slots:
  void newGameShowsTheFocusAfterStartUp();
  void newGameShowsTheFocusAgainAfterAGame();
  void theFocusMarkMovesWithTheFocus();
};

namespace {

bool Dark(QRgb pixel) {
  return qGray(pixel) < 64;
}

// Whether the top and left lines of the dotted rectangle are drawn: inside the corners, every
// pixel differs from the next, one dark, one light; at a zoom of k, every such pixel is a k x k
// block of device pixels, so the mark is as thick as the rest of the window.
bool ShowsFocusFrame(QPushButton* button) {
  const QImage image = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const int k = qRound(image.devicePixelRatio());
  const int width = image.width() / k, height = image.height() / k;
  const int inset = kFocusFrameInset;
  // The logical pixel at (x, y), or -1 when its block is not of one shade.
  const auto shade = [&](int x, int y) {
    const bool dark = Dark(image.pixel(x * k, y * k));
    for (int i = 0; i < k * k; ++i) {
      if (Dark(image.pixel(x * k + i % k, y * k + i / k)) != dark) return -1;
    }
    return dark ? 1 : 0;
  };
  for (int x = inset + 1; x < width - inset - 2; ++x) {
    const int here = shade(x, inset), next = shade(x + 1, inset);
    if (here < 0 || next < 0 || here == next) return false;
  }
  for (int y = inset + 1; y < height - inset - 2; ++y) {
    const int here = shade(inset, y), next = shade(inset, y + 1);
    if (here < 0 || next < 0 || here == next) return false;
  }
  return true;
}

}  // namespace

void FocusFrameTest::newGameShowsTheFocusAfterStartUp() {
  Windows windows;
  auto* new_game = windows.find<QPushButton>("btnNew");
  QTRY_VERIFY(new_game->hasFocus());
  QVERIFY(ShowsFocusFrame(new_game));
  QVERIFY(!ShowsFocusFrame(windows.find<QPushButton>("btnExit")));
}

void FocusFrameTest::newGameShowsTheFocusAgainAfterAGame() {
  Windows windows;
  // A table too high for the score, so the game ends with its message only.
  QFile table("zuhigh.dat");
  QVERIFY(table.open(QIODevice::WriteOnly));
  table.write("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n9000\r\n8000\r\n7000\r\n6000\r\n5000\r\n4000\r\n\r\n");
  table.close();
  auto* new_game = windows.find<QPushButton>("btnNew");
  windows.find<QPushButton>("btnExit")->setFocus();
  windows.space_frm->NewClick();
  windows.world().CansLeft = 0;
  windows.world().RespawnDelay = 0;
  const auto watch = WhenModalOpens([](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) return true;
    box->button(QMessageBox::Ok)->click();
    return false;
  });
  QTRY_COMPARE(windows.space_frm->focusWidget(), new_game);
  QVERIFY(!windows.world().GameRunning);
  // The desktop gives the window back its activation when the box has gone.
  windows.space_frm->activateWindow();
  QTRY_VERIFY(new_game->hasFocus());
  QVERIFY(ShowsFocusFrame(new_game));
  QVERIFY(!ShowsFocusFrame(windows.find<QPushButton>("btnExit")));
}

void FocusFrameTest::theFocusMarkMovesWithTheFocus() {
  Windows windows;
  auto* exit = windows.find<QPushButton>("btnExit");
  exit->setFocus();
  QTRY_VERIFY(exit->hasFocus());
  QVERIFY(ShowsFocusFrame(exit));
  QVERIFY(!ShowsFocusFrame(windows.find<QPushButton>("btnNew")));
}

QTEST_MAIN(FocusFrameTest)
#include "focus_frame_test.moc"
